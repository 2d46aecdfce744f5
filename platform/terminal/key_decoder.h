#pragma once
// Terminal input to CRT keys: the escape sequences terminals send for the
// cursor and editing keys become 0 and a scan code (which key is the key
// table's, key_table.h); Enter, Escape and the Delete/Backspace key become
// what the programs expect, and characters are read in the line's charset.
// Cutting the bytes into sequences is the tokenizer's (key_tokenizer.h).
// Bytes may arrive in any pieces; a sequence split across reads decodes as
// if it came whole.
//
// What a terminal says of itself is never a key: device-attributes answers
// (CSI <marker> ... c) and cursor reports (CSI row ; column R) are taken out
// for the terminal to read; control strings (OSC ESC ], DCS ESC P, APC ESC _,
// PM ESC ^, SOS ESC X, up to BEL or ST ESC \) are dropped whole. A string
// also ends at CAN or SUB, and at an ESC that is not ST (which then starts
// a sequence of its own), and one that never ends is given up after
// kLongestString bytes or the answer quiet time (see AnswerPending): what
// follows is keys again.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/terminal/charset.h"
#include "platform/terminal/key_tokenizer.h"

namespace dialdex::platform {

class KeyDecoder {
 public:
  static constexpr std::size_t kLongestString = KeyTokenizer::kLongestString;

  explicit KeyDecoder(Charset charset) : charset_(charset) {}

  void Feed(std::uint8_t byte);
  // The line has been quiet long enough that what is waiting is all there
  // is: a lone ESC is the Escape key, an unfinished sequence is dropped.
  void TimeoutElapsed();
  // Something waits for more input or for the quiet time.
  bool Pending() const { return tokenizer_.Pending() || utf8Left_ > 0; }
  // What waits is a terminal's answer, not a key (a control string, a CSI
  // with a private marker): it deserves a longer quiet time than a key's
  // sequence, since nobody types it.
  bool AnswerPending() const { return tokenizer_.AnswerPending(); }

  std::optional<std::uint8_t> Next();
  bool HasKey() const { return !keys_.empty(); }
  // A terminal's answer to a device-attributes question (CSI <params> c
  // with a private marker), taken out of the keys whenever it came: its
  // parameter bytes, oldest first.
  std::optional<std::string> NextAnswer();
  // A cursor position report (CSI [row] ; [column] R) came: true once for
  // each, oldest first. Whether it answers a question is the terminal's
  // business; it is never a key (the function keys that look alike, F3
  // with a modifier, are not keys the programs know).
  bool TakeCursorReport();

 private:
  void Take(const KeyTokens& tokens);
  void Byte(std::uint8_t byte);
  void Extended(std::uint8_t scan);

  Charset charset_;
  KeyTokenizer tokenizer_;
  std::deque<std::string> answers_;
  std::size_t cursorReports_ = 0;
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;  // continuation bytes the UTF-8 character still needs
  std::deque<std::uint8_t> keys_;
};

}  // namespace dialdex::platform
