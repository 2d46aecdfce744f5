/*
 * Picks the first line with text out of the bytes a board sends, and gives back the telnet
 * refusals to send in reply. Feed takes the telnet commands out and passes the remaining bytes to
 * Text, which strips escape sequences and collects the line. Both keep their state in members, so
 * a command or sequence split between two calls of Feed is carried on in the next.
 */
#include "listtool/banner_reader.h"

namespace dialdex::listtool {
namespace {

constexpr unsigned char kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250, kSe = 240;
constexpr unsigned char kEsc = 0x1B;

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

}  // namespace

// DO is answered with WONT and WILL with DONT, and the two are remembered apart because an option
// can be asked for in both directions. DONT and WONT need no answer, as nothing was ever agreed
// to.
std::string BannerReader::Option(unsigned char command, unsigned char option) {
  // Each option refused once: a board that asks again gets no second answer,
  // so a flood of requests cannot make us flood back.
  if (command == kDo && !refusedDo_[option]) {
    refusedDo_.set(option);
    return {static_cast<char>(kIac), static_cast<char>(kWont), static_cast<char>(option)};
  }
  if (command == kWill && !refusedWill_[option]) {
    refusedWill_.set(option);
    return {static_cast<char>(kIac), static_cast<char>(kDont), static_cast<char>(option)};
  }
  return {};
}

void BannerReader::Text(unsigned char c) {
  if (lineEnded_) return;
  if (escape_ == Escape::kStarted) {
    // After ESC, only '[' opens a longer sequence; another byte is swallowed with the ESC.
    escape_ = c == '[' ? Escape::kCsi : Escape::kNone;
    return;
  }
  if (escape_ == Escape::kCsi) {
    // A byte from 0x40 to 0x7E ends the sequence, so ESC "[1;31mHi" leaves "Hi".
    if (c >= 0x40 && c <= 0x7E) escape_ = Escape::kNone;
    return;
  }
  if (c == kEsc) {
    escape_ = Escape::kStarted;
  } else if (c == '\r' || c == '\n') {
    lineEnded_ = !line_.empty();  // blank lines before the text do not count
  } else if (!IsControl(c) && line_.size() < kBannerLimit) {
    line_ += static_cast<char>(c);
  }
}

std::string BannerReader::Feed(std::string_view bytes) {
  std::string reply;
  for (char byte : bytes) {
    // Raw bytes are counted over all calls, commands included. Past the limit Feed takes in
    // nothing and replies nothing.
    if (read_ >= kBannerReadLimit) break;
    ++read_;
    const auto c = static_cast<unsigned char>(byte);
    if (!telnet_) {
      Text(c);
      continue;
    }
    switch (state_) {
      case State::kIac:
        // In telnet a doubled 255 stands for one data byte 255.
        if (c == kIac) {
          state_ = State::kText;
          Text(c);
        } else if (c == kDo || c == kDont || c == kWill || c == kWont) {
          command_ = c;
          state_ = State::kOption;
        } else {
          state_ = c == kSb ? State::kSub : State::kText;
        }
        break;
      case State::kOption:
        reply += Option(command_, c);
        state_ = State::kText;
        break;
      case State::kSub: state_ = c == kIac ? State::kSubIac : State::kSub; break;
      // Only 255 followed by 240 ends the block; a doubled 255 inside it is content and is skipped
      // like the rest.
      case State::kSubIac: state_ = c == kSe ? State::kText : State::kSub; break;
      default:
        if (c == kIac) state_ = State::kIac;
        else Text(c);
    }
  }
  return reply;
}

}  // namespace dialdex::listtool
