#include "platform/terminal/key_decoder.h"

#include <string_view>

#include "platform/terminal/charset.h"
#include "platform/terminal/keys.h"

namespace dialdex::platform {

namespace {
// Bytes as terminals send them; what they become is in keys.h.
constexpr std::uint8_t kEsc = 0x1B, kCr = 0x0D, kLf = 0x0A, kNul = 0x00, kDelete = 0x7F;
// What ends a control string besides ST: BEL (as xterm answers), and CAN and
// SUB, which cancel any sequence.
constexpr std::uint8_t kBel = 0x07, kCan = 0x18, kSub = 0x1A;
// Enough for the longest answer a terminal gives to CSI c; anything longer
// is cut, and then is no answer.
constexpr std::size_t kLongestParams = 64;
constexpr std::size_t kMostAnswers = 4;
// Reports kept until the terminal takes them; a flood of them is no more.
constexpr std::size_t kMostCursorReports = 4;

// The second byte of OSC, DCS, APC, PM and SOS.
bool StartsString(std::uint8_t byte) {
  return byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X';
}

// [row] ; [column], each a number of at most five digits.
bool IsPosition(const std::string& params) {
  const auto semicolon = params.find(';');
  if (semicolon == std::string::npos || params.find(';', semicolon + 1) != std::string::npos) return false;
  const auto number = [](std::string_view part) {
    return part.size() <= 5 && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  const std::string_view all(params);
  return number(all.substr(0, semicolon)) && number(all.substr(semicolon + 1));
}
}  // namespace

void KeyDecoder::Extended(std::uint8_t scan) {
  keys_.push_back(key::kNul);
  keys_.push_back(scan);
}

std::optional<std::string> KeyDecoder::NextAnswer() {
  if (answers_.empty()) return std::nullopt;
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

bool KeyDecoder::TakeCursorReport() {
  if (cursorReports_ == 0) return false;
  --cursorReports_;
  return true;
}

bool KeyDecoder::AnswerPending() const {
  if (state_ == State::kString || state_ == State::kStringEscape) return true;
  return state_ == State::kCsi && !params_.empty() && params_.front() >= '<' && params_.front() <= '?';
}

std::optional<std::uint8_t> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Feed(std::uint8_t byte) {
  if (afterCr_) {
    afterCr_ = false;
    if (state_ == State::kGround && (byte == kLf || byte == kNul)) return;
  }
  switch (state_) {
    case State::kGround: Ground(byte); return;
    case State::kEscape: Escape(byte); return;
    case State::kString:
    case State::kStringEscape: String(byte); return;
    case State::kCsi:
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
        FinishCsi(byte);
      } else {
        Ground(byte);  // a broken sequence; keep the byte that broke it
      }
      return;
    case State::kSs3:
      state_ = State::kGround;
      switch (byte) {
        case 'A': Extended(scan::kUp); break;
        case 'B': Extended(scan::kDown); break;
        case 'C': Extended(scan::kRight); break;
        case 'D': Extended(scan::kLeft); break;
        case 'H': Extended(scan::kHome); break;
        case 'F': Extended(scan::kEnd); break;
        default: break;  // function keys and the keypad: not ours
      }
      return;
    case State::kExtended:
      // Doorway mode: NUL and the scan code, passed on as they are.
      state_ = State::kGround;
      Extended(byte);
      return;
    case State::kUtf8:
      if ((byte & 0xC0) != 0x80) {
        state_ = State::kGround;  // broken character: drop it
        Ground(byte);
        return;
      }
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--utf8Left_ == 0) {
        state_ = State::kGround;
        if (auto ch = Cp437FromUnicode(codePoint_); ch && *ch >= 0x80) keys_.push_back(*ch);
      }
      return;
  }
}

void KeyDecoder::Escape(std::uint8_t byte) {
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
    // Not a sequence: the Escape key, then whatever followed it.
    keys_.push_back(key::kEscape);
    state_ = State::kGround;
    Ground(byte);
  }
}

void KeyDecoder::String(std::uint8_t byte) {
  if (state_ == State::kStringEscape) {
    // ST ends the string; any other ESC ended it already and starts what
    // follows.
    state_ = State::kGround;
    if (byte != '\\') Escape(byte);
    return;
  }
  if (byte == kEsc) {
    state_ = State::kStringEscape;
  } else if (byte == kBel || byte == kCan || byte == kSub || ++stringLength_ >= kLongestString) {
    state_ = State::kGround;
  }
}

void KeyDecoder::Ground(std::uint8_t byte) {
  if (byte == kEsc) {
    state_ = State::kEscape;
  } else if (byte == kNul) {
    state_ = State::kExtended;
  } else if (byte == kCr) {
    keys_.push_back(key::kEnter);
    afterCr_ = true;
  } else if (byte == kDelete) {
    // BBS terminals send it for Delete, Linux terminals for Backspace.
    if (charset_ == Charset::kCp437) {
      Extended(scan::kDel);
    } else {
      keys_.push_back(key::kBackspace);
    }
  } else if (byte >= 0x80 && charset_ == Charset::kUtf8) {
    if ((byte & 0xE0) == 0xC0) {
      codePoint_ = byte & 0x1F;
      utf8Left_ = 1;
    } else if ((byte & 0xF0) == 0xE0) {
      codePoint_ = byte & 0x0F;
      utf8Left_ = 2;
    } else if ((byte & 0xF8) == 0xF0) {
      codePoint_ = byte & 0x07;
      utf8Left_ = 3;
    } else {
      return;  // a stray continuation byte
    }
    state_ = State::kUtf8;
  } else {
    keys_.push_back(byte);
  }
}

void KeyDecoder::FinishCsi(std::uint8_t final) {
  const bool marked = !params_.empty() && params_.front() >= '<' && params_.front() <= '?';
  if (final == 'c' && marked && !intermediate_) {
    if (answers_.size() < kMostAnswers) answers_.push_back(params_);
    return;
  }
  if (final == 'R' && !marked && !intermediate_ && IsPosition(params_)) {
    if (cursorReports_ < kMostCursorReports) ++cursorReports_;
    return;
  }
  // Not keys: a report or an answer of another kind.
  if (marked || intermediate_ || params_.find(':') != std::string::npos) return;
  switch (final) {
    case 'A': Extended(scan::kUp); return;
    case 'B': Extended(scan::kDown); return;
    case 'C': Extended(scan::kRight); return;
    case 'D': Extended(scan::kLeft); return;
    case 'H': Extended(scan::kHome); return;
    case 'F':
    case 'K': Extended(scan::kEnd); return;  // K: End on BBS terminals
    case '@': Extended(scan::kIns); return;
    case '~': break;
    default: return;  // keys the programs do not know
  }
  // The first parameter says which key; a modifier after ';' does not matter.
  int key = 0;
  for (char c : params_) {
    if (c == ';') break;
    key = key * 10 + (c - '0');
    if (key > 99) return;
  }
  switch (key) {
    case 1:
    case 7: Extended(scan::kHome); return;
    case 2: Extended(scan::kIns); return;
    case 3: Extended(scan::kDel); return;
    case 4:
    case 8: Extended(scan::kEnd); return;
    case 5: Extended(scan::kPgUp); return;
    case 6: Extended(scan::kPgDn); return;
    default: return;
  }
}

void KeyDecoder::TimeoutElapsed() {
  afterCr_ = false;
  switch (state_) {
    case State::kEscape:
    case State::kStringEscape: keys_.push_back(key::kEscape); break;
    case State::kString:
    case State::kCsi:
    case State::kSs3:
    case State::kExtended:
    case State::kUtf8:
    case State::kGround: break;
  }
  state_ = State::kGround;
}

}  // namespace dialdex::platform
