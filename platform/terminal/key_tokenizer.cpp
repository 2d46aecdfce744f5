#include "platform/terminal/key_tokenizer.h"

namespace dialdex::platform {

namespace {
using Kind = KeyToken::Kind;

constexpr std::uint8_t kEsc = 0x1B, kCr = 0x0D, kLf = 0x0A, kNul = 0x00;
// What ends a control string besides ST: BEL (as xterm answers), and CAN and
// SUB, which cancel any sequence.
constexpr std::uint8_t kBel = 0x07, kCan = 0x18, kSub = 0x1A;
// Enough for the longest answer a terminal gives to CSI c; anything longer
// is cut, and then is no answer.
constexpr std::size_t kLongestParams = 64;

// The second byte of OSC, DCS, APC, PM and SOS.
bool StartsString(std::uint8_t byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// A private marker (< = > ?) first: a terminal's answer, never a key.
bool Marked(std::string_view params) { return !params.empty() && params.front() >= '<' && params.front() <= '?'; }

// [row] ; [column], each a number of at most five digits.
bool IsPosition(std::string_view params) {
  const auto semicolon = params.find(';');
  if (semicolon == std::string_view::npos || params.find(';', semicolon + 1) != std::string_view::npos) return false;
  const auto number = [](std::string_view part) {
    return part.size() <= 5 && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return number(params.substr(0, semicolon)) && number(params.substr(semicolon + 1));
}

KeyToken Of(Kind kind, std::uint8_t byte = 0) { return KeyToken{kind, byte, {}}; }
}  // namespace

bool KeyTokenizer::AnswerPending() const {
  if (state_ == State::kString || state_ == State::kStringEscape) return true;
  return state_ == State::kCsi && Marked(params_);
}

KeyTokens KeyTokenizer::Feed(std::uint8_t byte) {
  KeyTokens out;
  if (afterCr_) {
    afterCr_ = false;
    if (state_ == State::kGround && (byte == kLf || byte == kNul)) return out;
  }
  switch (state_) {
    case State::kGround: Ground(byte, out); break;
    case State::kEscape: Escape(byte, out); break;
    case State::kString:
    case State::kStringEscape: String(byte, out); break;
    case State::kCsi: Csi(byte, out); break;
    case State::kSs3:
      state_ = State::kGround;
      out.Add(Of(Kind::kSs3, byte));
      break;
    case State::kDoorway:
      // Doorway mode: NUL and the scan code, passed on as they are.
      state_ = State::kGround;
      out.Add(Of(Kind::kDoorway, byte));
      break;
  }
  return out;
}

void KeyTokenizer::Ground(std::uint8_t byte, KeyTokens& out) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == kNul) {
    state_ = State::kDoorway;
  } else {
    if (byte == kCr) afterCr_ = true;
    out.Add(Of(Kind::kByte, byte));
  }
}

void KeyTokenizer::Escape(std::uint8_t byte, KeyTokens& out) {
  if (byte == '[') {
    state_ = State::kCsi;
    params_.clear();
    intermediate_ = false;
  } else if (byte == 'O') {
    state_ = State::kSs3;
  } else if (StartsString(byte)) {
    state_ = State::kString;
    stringLength_ = 0;
  } else {
    // Not a sequence: the ESC on its own, then whatever followed it.
    out.Add(Of(Kind::kByte, kEsc));
    state_ = State::kGround;
    Ground(byte, out);
  }
}

void KeyTokenizer::String(std::uint8_t byte, KeyTokens& out) {
  if (state_ == State::kStringEscape) {
    // ST ends the string; any other ESC ended it already and starts what
    // follows.
    state_ = State::kGround;
    out.Add(Of(Kind::kDropped));
    if (byte != '\\') Escape(byte, out);
    return;
  }
  if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if (byte == kBel || byte == kCan || byte == kSub || ++stringLength_ >= kLongestString) {
    state_ = State::kGround;
    out.Add(Of(Kind::kDropped));
  }
}

void KeyTokenizer::Csi(std::uint8_t byte, KeyTokens& out) {
  // Parameter bytes (digits, ';' and the private markers < = > ?), and
  // intermediates: a terminal's answers have them, keys never.
  if (byte >= 0x30 && byte <= 0x3F) {
    if (params_.size() < kLongestParams) params_ += static_cast<char>(byte);
    return;
  }
  if (byte >= 0x20 && byte <= 0x2F) {
    intermediate_ = true;
    return;
  }
  state_ = State::kGround;
  if (byte >= 0x40 && byte <= 0x7E) {
    out.Add(FinishCsi(byte));
  } else {
    out.Add(Of(Kind::kDropped));  // a broken sequence; keep the byte that broke it
    Ground(byte, out);
  }
}

KeyToken KeyTokenizer::FinishCsi(std::uint8_t final) const {
  const bool marked = Marked(params_);
  if (final == 'c' && marked && !intermediate_) return KeyToken{Kind::kAnswer, final, params_};
  if (final == 'R' && !marked && !intermediate_ && IsPosition(params_)) return Of(Kind::kCursorReport, final);
  // Not keys: a report or an answer of another kind.
  if (marked || intermediate_ || params_.find(':') != std::string::npos) return Of(Kind::kDropped);
  return KeyToken{Kind::kCsi, final, params_};
}

KeyTokens KeyTokenizer::TimeoutElapsed() {
  KeyTokens out;
  afterCr_ = false;
  switch (state_) {
    case State::kStringEscape: out.Add(Of(Kind::kDropped)); [[fallthrough]];
    case State::kEscape: out.Add(Of(Kind::kByte, kEsc)); break;
    case State::kString:
    case State::kCsi:
    case State::kSs3:
    case State::kDoorway: out.Add(Of(Kind::kDropped)); break;
    case State::kGround: break;
  }
  state_ = State::kGround;
  return out;
}

}  // namespace dialdex::platform
