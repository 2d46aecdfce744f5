#include "platform/terminal/telnet_subnegotiation.h"

namespace dialdex::platform {
namespace {

constexpr unsigned char kIac = 255, kSb = 250, kSe = 240, kWill = 251, kDont = 254;
constexpr unsigned char kTerminalType = 24, kWindowSize = 31;

}  // namespace

void SubnegotiationFilter::Keep(unsigned char b) {
  if (!passes_) return;
  held_.push_back(static_cast<char>(b));
  if (held_.size() > kBound) {
    passes_ = false;
    held_.clear();
  }
}

std::string SubnegotiationFilter::Pass(std::string_view wire) {
  std::string out;
  out.reserve(wire.size());
  for (char c : wire) {
    const auto b = static_cast<unsigned char>(c);
    switch (state_) {
      case State::kData:
        // An IAC waits for the byte after it: it may open a subnegotiation.
        if (b == kIac) state_ = State::kIac;
        else out.push_back(c);
        break;
      case State::kIac:
        if (b == kSb) {
          state_ = State::kSbOption;
          break;
        }
        out.push_back(static_cast<char>(kIac));
        out.push_back(c);
        // The option byte after WILL, WONT, DO or DONT may be 250 itself.
        state_ = b >= kWill && b <= kDont ? State::kOption : State::kData;
        break;
      case State::kOption:
        out.push_back(c);
        state_ = State::kData;
        break;
      case State::kSbOption:
        passes_ = b == kTerminalType || b == kWindowSize;
        held_.clear();
        Keep(kIac), Keep(kSb), Keep(b);
        // The option byte is taken as it is, 255 too, as libtelnet takes it:
        // read as an IAC it would keep the rest of the line as payload.
        state_ = State::kSb;
        break;
      case State::kSb:
        Keep(b);
        if (b == kIac) state_ = State::kSbIac;
        break;
      case State::kSbIac:
        Keep(b);
        // IAC SE ends it; IAC IAC is a 255 of its payload. Anything else
        // makes it malformed: read on as payload but never passed, since
        // libtelnet's recovery from one loses the caller's keys after it.
        if (b != kSe && b != kIac) passes_ = false, held_.clear();
        state_ = b == kSe ? State::kData : State::kSb;
        if (state_ == State::kData && passes_) out += held_;
        if (state_ == State::kData) held_.clear(), passes_ = false;
        break;
    }
  }
  return out;
}

}  // namespace dialdex::platform
