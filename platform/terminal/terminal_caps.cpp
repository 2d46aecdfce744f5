#include "platform/terminal/terminal_caps.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace dialdex::platform {
namespace {

// "CTerm" in ASCII codes: how a CTerm names itself before its revision.
constexpr int kCtermName[] = {67, 84, 101, 114, 109};
// The CTerm revisions (1.<minor>) from which it has the sequences beyond
// what every CTerm knows, as CTerm's own history has them.
constexpr int kCtermEchMinor = 85, kCtermChaMinor = 123, kCtermRepVpaHpaMinor = 254;

std::optional<std::vector<int>> Numbers(std::string_view text) {
  std::vector<int> out;
  while (true) {
    const auto semicolon = text.find(';');
    const std::string_view part = text.substr(0, semicolon);
    int value = 0;
    if (part.empty() || part.size() > 5) return std::nullopt;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size()) return std::nullopt;
    out.push_back(value);
    if (semicolon == std::string_view::npos) return out;
    text.remove_prefix(semicolon + 1);
  }
}

std::optional<DeviceAnswer> Cterm(const std::vector<int>& p) {
  constexpr std::size_t kName = std::size(kCtermName);
  if (p.size() <= kName || p.size() > kName + 2 || !std::equal(kCtermName, kCtermName + kName, p.begin()))
    return std::nullopt;
  const bool oneNumber = p.size() == kName + 1;
  const int major = oneNumber ? 1 : p[kName];
  const int minor = p.back();
  // A later major has all that 1.x had.
  const auto from = [&](int sinceMinor) { return major > 1 || (major == 1 && minor >= sinceMinor); };
  DeviceAnswer a{DeviceAnswer::Kind::kCterm, {}};
  a.caps.el1 = a.caps.bs = true;
  a.caps.ech = from(kCtermEchMinor);
  a.caps.cha = from(kCtermChaMinor);
  a.caps.rep = a.caps.vpa = a.caps.hpa = from(kCtermRepVpaHpaMinor);
  return a;
}

// A DEC-style answer: the level first (1 VT100, 6 VT102, 62 VT220, 63 VT320,
// 64 VT420, 65 VT510), then the options.
DeviceAnswer Dec(const std::vector<int>& p) {
  DeviceAnswer a{DeviceAnswer::Kind::kDec, {}};
  const int level = p.front();
  a.caps.el1 = a.caps.bs = true;  // every VT100 has them
  a.caps.ech = level >= 62;
  a.caps.vpa = a.caps.cha = level >= 64;
  // Colour (22) at VT420 level and up is an emulator (xterm and its kin),
  // which repeats glyphs; the DEC terminals themselves did not.
  a.caps.rep = level >= 64 && std::find(p.begin() + 1, p.end(), 22) != p.end();
  return a;
}

}  // namespace

std::optional<DeviceAnswer> ParseDeviceAnswer(std::string_view params) {
  if (params.size() < 2) return std::nullopt;
  const char marker = params.front();
  const auto numbers = Numbers(params.substr(1));
  if (!numbers) return std::nullopt;
  switch (marker) {
    case '=': return Cterm(*numbers);
    case '?': return Dec(*numbers);
    case '<': return DeviceAnswer{DeviceAnswer::Kind::kCtermExtensions, {}};
    default: return std::nullopt;
  }
}

}  // namespace dialdex::platform
