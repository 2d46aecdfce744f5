#include "platform/terminal/key_decoder.h"

#include "platform/terminal/charset.h"
#include "platform/terminal/key_table.h"
#include "platform/terminal/keys.h"

namespace dialdex::platform {

namespace {
using Kind = KeyToken::Kind;

constexpr std::uint8_t kCr = 0x0D, kDelete = 0x7F;
constexpr std::size_t kMostAnswers = 4;
// Reports kept until the terminal takes them; a flood of them is no more.
constexpr std::size_t kMostCursorReports = 4;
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

std::optional<std::uint8_t> KeyDecoder::Next() {
  if (keys_.empty()) return std::nullopt;
  std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::Feed(std::uint8_t byte) { Take(tokenizer_.Feed(byte)); }

void KeyDecoder::TimeoutElapsed() {
  Take(tokenizer_.TimeoutElapsed());
  utf8Left_ = 0;  // an unfinished character is dropped
}

void KeyDecoder::Take(const KeyTokens& tokens) {
  for (const KeyToken& token : tokens) {
    // Anything but a byte breaks a UTF-8 character it came inside.
    if (token.kind != Kind::kByte) utf8Left_ = 0;
    switch (token.kind) {
      case Kind::kByte: Byte(token.byte); break;
      case Kind::kCsi:
        if (auto scan = CsiKey(static_cast<char>(token.byte), token.params)) Extended(*scan);
        break;
      case Kind::kSs3:
        if (auto scan = Ss3Key(static_cast<char>(token.byte))) Extended(*scan);
        break;
      case Kind::kDoorway: Extended(token.byte); break;
      case Kind::kAnswer:
        if (answers_.size() < kMostAnswers) answers_.emplace_back(token.params);
        break;
      case Kind::kCursorReport:
        if (cursorReports_ < kMostCursorReports) ++cursorReports_;
        break;
      case Kind::kDropped: break;
    }
  }
}

void KeyDecoder::Byte(std::uint8_t byte) {
  if (utf8Left_ > 0) {
    if ((byte & 0xC0) == 0x80) {
      codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
      if (--utf8Left_ == 0) {
        if (auto ch = Cp437FromUnicode(codePoint_); ch && *ch >= 0x80) keys_.push_back(*ch);
      }
      return;
    }
    utf8Left_ = 0;  // broken character: drop it, and read the byte afresh
  }
  if (byte == kCr) {
    keys_.push_back(key::kEnter);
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
    }
    // else a stray continuation byte, dropped
  } else {
    keys_.push_back(byte);  // a lone ESC is the Escape key
  }
}

}  // namespace dialdex::platform
