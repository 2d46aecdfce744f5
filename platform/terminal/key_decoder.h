#pragma once
// Terminal input to CRT keys: the escape sequences terminals send for the
// cursor and editing keys become 0 and a scan code; Enter, Escape and the
// Delete/Backspace key become what the programs expect. Bytes may arrive in
// any pieces; a sequence split across reads decodes as if it came whole.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/terminal/charset.h"

namespace dialdex::platform {

class KeyDecoder {
 public:
  explicit KeyDecoder(Charset charset) : charset_(charset) {}

  void Feed(std::uint8_t byte);
  // The line has been quiet long enough that what is waiting is all there
  // is: a lone ESC is the Escape key, an unfinished sequence is dropped.
  void TimeoutElapsed();
  // Something waits for more input or for the quiet time.
  bool Pending() const { return state_ != State::kGround || afterCr_; }

  std::optional<std::uint8_t> Next();
  bool HasKey() const { return !keys_.empty(); }
  // A terminal's answer to a device-attributes question (CSI <params> c
  // with a private marker), taken out of the keys whenever it came: its
  // parameter bytes, oldest first.
  std::optional<std::string> NextAnswer();

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kExtended, kUtf8 };
  void Ground(std::uint8_t byte);
  void Extended(std::uint8_t scan);
  void FinishCsi(std::uint8_t final);

  Charset charset_;
  State state_ = State::kGround;
  bool afterCr_ = false;  // an LF or NUL right after CR belongs to the Enter
  std::string params_;
  bool intermediate_ = false;  // a CSI with an intermediate byte is no key
  std::deque<std::string> answers_;
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  std::deque<std::uint8_t> keys_;
};

}  // namespace dialdex::platform
