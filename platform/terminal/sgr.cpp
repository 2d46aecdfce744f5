#include "platform/terminal/sgr.h"

#include <cstddef>

namespace dialdex::platform {
namespace {

// PC colour numbers have blue in bit 0 and red in bit 2; ANSI the other way.
int AnsiColour(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }

// The sequence's bytes, built without the heap: the colour passes ask what
// each pen change would cost many times over.
class SgrBytes {
 public:
  void Add(char c) { bytes_[size_++] = c; }
  void AddParam(const char* p) {
    Add(size_ == 0 ? '[' : ';');
    while (*p) Add(*p++);
  }
  void AddColour(int base, int pc) {
    Add(size_ == 0 ? '[' : ';');
    Add(static_cast<char>('0' + base));
    Add(static_cast<char>('0' + AnsiColour(pc)));
  }
  std::size_t Size() const { return size_ == 0 ? 0 : size_ + 2; }  // ESC before, m after
  std::string Str() const {
    std::string s;
    AppendTo(s);
    return s;
  }
  void AppendTo(std::string& out) const {
    if (size_ == 0) return;
    out += '\x1b';
    out.append(bytes_, size_);
    out += 'm';
  }

 private:
  char bytes_[20];  // "[0;1;5;3n;4n" at the longest
  std::size_t size_ = 0;
};

SgrBytes Build(std::optional<std::uint8_t> from, std::uint8_t to) {
  SgrBytes s;
  if (from && *from == to) return s;  // asked for every cell drawn
  const bool bright = (to & 0x08) != 0, blink = (to & 0x80) != 0;
  if (!from || ((*from & 0x08) && !bright) || ((*from & 0x80) && !blink)) {
    s.AddParam("0");
    if (bright) s.AddParam("1");
    if (blink) s.AddParam("5");
    s.AddColour(3, to & 7);
    s.AddColour(4, Background(to));
    return s;
  }
  if (bright && !(*from & 0x08)) s.AddParam("1");
  if (blink && !(*from & 0x80)) s.AddParam("5");
  if ((*from & 7) != (to & 7)) s.AddColour(3, to & 7);
  if (Background(*from) != Background(to)) s.AddColour(4, Background(to));
  return s;
}

}  // namespace

std::string Sgr(std::optional<std::uint8_t> from, std::uint8_t to) { return Build(from, to).Str(); }

void AppendSgr(std::string& out, std::optional<std::uint8_t> from, std::uint8_t to) { Build(from, to).AppendTo(out); }

// The same count as Build's, reckoned without building: the colour passes
// weigh every pen change against the others.
std::size_t SgrSize(std::optional<std::uint8_t> from, std::uint8_t to) {
  if (from && *from == to) return 0;
  const bool bright = (to & 0x08) != 0, blink = (to & 0x80) != 0;
  // Each parameter with the byte before it ('[' for the first, ';' after),
  // and ESC and m around them.
  constexpr std::size_t kFrame = 2, kFlag = 2, kColour = 3;
  if (!from || ((*from & 0x08) && !bright) || ((*from & 0x80) && !blink))
    return kFrame + kFlag + (bright ? kFlag : 0) + (blink ? kFlag : 0) + 2 * kColour;  // 0, flags, both colours
  const std::size_t params = (bright && !(*from & 0x08) ? kFlag : 0) + (blink && !(*from & 0x80) ? kFlag : 0) +
                             ((*from & 7) != (to & 7) ? kColour : 0) +
                             (Background(*from) != Background(to) ? kColour : 0);
  return params == 0 ? 0 : kFrame + params;
}

}  // namespace dialdex::platform
