#pragma once
// Terminal input cut into what it is made of, before anything is a key: a
// plain byte, a CSI (ESC [ params final) or SS3 (ESC O final) sequence, a
// doorway pair (NUL and a scan code), a terminal's answer or cursor report,
// or something dropped whole (a control string, a sequence no key sends).
// Bytes may arrive in any pieces; a sequence split across reads comes out
// as if it came whole. CR LF and CR NUL come out as one CR.
//
// Control strings (OSC ESC ], DCS ESC P, APC ESC _, PM ESC ^, SOS ESC X) run
// up to BEL or ST (ESC \). One also ends at CAN or SUB, and at an ESC that is
// not ST (which then starts a sequence of its own), and one that never ends
// is given up after kLongestString bytes or the quiet time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace dialdex::platform {

struct KeyToken {
  enum class Kind : std::uint8_t {
    kByte,          // byte: a byte of its own (a lone ESC is one, as is CR)
    kCsi,           // byte: the final; params: what came between
    kSs3,           // byte: the final
    kDoorway,       // byte: the scan code after NUL
    kAnswer,        // params: a device-attributes answer's parameters
    kCursorReport,  // CSI row ; column R
    kDropped,       // a control string, a broken sequence, one no key sends
  };
  Kind kind = Kind::kByte;
  std::uint8_t byte = 0;
  std::string_view params;  // valid until the tokenizer is fed again
};

// What one byte, or the quiet time, completed: at most a dropped string, the
// ESC that ended it and the byte after that.
class KeyTokens {
 public:
  const KeyToken* begin() const { return items_.data(); }
  const KeyToken* end() const { return items_.data() + count_; }
  void Add(const KeyToken& token) { items_[count_++] = token; }

 private:
  std::array<KeyToken, 3> items_{};
  std::size_t count_ = 0;
};

class KeyTokenizer {
 public:
  // The longest control string taken whole: far more than any answer a
  // terminal gives (a colour, a setting), small enough that a string that
  // never ends stops swallowing keys soon.
  static constexpr std::size_t kLongestString = 4096;

  KeyTokens Feed(std::uint8_t byte);
  // The line has been quiet long enough that what is waiting is all there
  // is: a lone ESC is a byte of its own, an unfinished sequence is dropped.
  KeyTokens TimeoutElapsed();
  // Something waits for more input or for the quiet time.
  bool Pending() const { return state_ != State::kGround || afterCr_; }
  // What waits is a terminal's answer (a control string, a CSI with a
  // private marker).
  bool AnswerPending() const;

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kDoorway, kString, kStringEscape };
  void Ground(std::uint8_t byte, KeyTokens& out);
  void Escape(std::uint8_t byte, KeyTokens& out);
  void String(std::uint8_t byte, KeyTokens& out);
  void Csi(std::uint8_t byte, KeyTokens& out);
  KeyToken FinishCsi(std::uint8_t final) const;

  State state_ = State::kGround;
  bool afterCr_ = false;  // an LF or NUL right after CR belongs to it
  std::string params_;
  bool intermediate_ = false;  // a CSI with an intermediate byte is no key
  std::size_t stringLength_ = 0;
};

}  // namespace dialdex::platform
