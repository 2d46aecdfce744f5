#include "fuzz_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "platform/terminal/charset.h"

namespace dialdex::fuzz {

void Fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "fuzz property broken: %s\n", what);
  if (!detail.empty()) std::fprintf(stderr, "%s\n", detail.c_str());
  std::fflush(stderr);
  std::abort();
}

ScratchDir::ScratchDir() {
  std::string pattern = "/tmp/dialdex-fuzz-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // A run may have taken the permissions away; give them back to remove it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                   ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

ScopedCwd::ScopedCwd(const std::string& dir) : old_(std::filesystem::current_path()) {
  std::filesystem::current_path(dir);
}
ScopedCwd::~ScopedCwd() {
  std::error_code ignored;
  std::filesystem::current_path(old_, ignored);
}

void WriteFileBytes(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Fail("writing a fixture file", path);
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> Snapshot(const std::string& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec))
      files[std::filesystem::relative(it->path(), dir).string()] = ReadFileBytes(it->path().string());
  }
  return files;
}

// --- WireTerminal -----------------------------------------------------------

namespace {

int PcColour(int ansi) { return ((ansi & 1) << 2) | (ansi & 2) | ((ansi & 4) >> 2); }

std::string Printable(std::string_view bytes, std::size_t at) {
  std::string s;
  std::size_t from = at > 40 ? at - 40 : 0;
  for (std::size_t i = from; i < bytes.size() && i < at + 40; ++i) {
    char buf[8];
    auto c = static_cast<unsigned char>(bytes[i]);
    if (c < 0x20 || c >= 0x7F) std::snprintf(buf, sizeof buf, "\\x%02X", c);
    else std::snprintf(buf, sizeof buf, "%c", c);
    if (i == at) s += "<<";
    s += buf;
    if (i == at) s += ">>";
  }
  return s;
}

}  // namespace

WireTerminal::WireTerminal(platform::Charset charset) : charset_(charset) {}

void WireTerminal::Feed(std::string_view b) {
  std::size_t i = 0;
  while (i < b.size()) {
    auto c = static_cast<unsigned char>(b[i]);
    if (c == 0x1B) {
      // Only CSI, numeric parameters, and the finals the renderer uses.
      FUZZ_CHECK(i + 1 < b.size() && b[i + 1] == '[', "ESC not starting a CSI: " + Printable(b, i));
      std::size_t j = i + 2;
      while (j < b.size() && ((b[j] >= '0' && b[j] <= '9') || b[j] == ';')) ++j;
      FUZZ_CHECK(j < b.size(), "unfinished CSI: " + Printable(b, i));
      char final = b[j];
      FUZZ_CHECK(std::string_view("HABCDKJm@").find(final) != std::string_view::npos,
                 "CSI with a final the renderer does not use: " + Printable(b, j));
      Csi(b.substr(i + 2, j - i - 2), final);
      i = j + 1;
      continue;
    }
    if (c == '\r' || c == '\n') {
      LineControl(static_cast<char>(c));
      ++i;
      continue;
    }
    FUZZ_CHECK(c >= 0x20 && c != 0x7F, "control byte on the wire: " + Printable(b, i));
    if (charset_ == platform::Charset::kCp437) {
      // Telnet would take FFh as the start of a command.
      FUZZ_CHECK(c != 0xFF, "IAC byte on the wire: " + Printable(b, i));
      Glyph(std::string(1, static_cast<char>(c)));
      ++i;
      continue;
    }
    std::size_t n = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    FUZZ_CHECK(n != 0 && i + n <= b.size(), "broken UTF-8: " + Printable(b, i));
    for (std::size_t k = 1; k < n; ++k)
      FUZZ_CHECK((static_cast<unsigned char>(b[i + k]) & 0xC0) == 0x80, "broken UTF-8: " + Printable(b, i));
    if (n == 2) {
      // C1 controls (U+0080..U+009F) act on some terminals.
      char32_t cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(b[i + 1]) & 0x3F);
      FUZZ_CHECK(cp >= 0xA0, "C1 control on the wire: " + Printable(b, i));
    }
    Glyph(std::string(b.substr(i, n)));
    i += n;
  }
}

void WireTerminal::Csi(std::string_view params, char final) {
  std::vector<int> p;
  {
    int v = 0;
    bool any = false;
    for (char ch : params) {
      if (ch == ';') {
        p.push_back(any ? v : 0);
        v = 0;
        any = false;
      } else {
        v = v * 10 + (ch - '0');
        any = true;
        FUZZ_CHECK(v < 1000, "CSI parameter out of range");
      }
    }
    p.push_back(any ? v : 0);
  }
  switch (final) {
    case 'H': {
      int row = p.size() >= 1 && p[0] > 0 ? p[0] : 1;
      int column = p.size() >= 2 && p[1] > 0 ? p[1] : 1;
      FUZZ_CHECK(row <= 25 && column <= 80, "cursor position off the screen");
      row_ = row;
      column_ = column;
      return;
    }
    case 'A':
    case 'B':
    case 'C':
    case 'D': {
      FUZZ_CHECK(cleared_ && column_ > 0, "relative move with the cursor not known");
      const int n = p[0] > 0 ? p[0] : 1;
      const bool vertical = final == 'A' || final == 'B';
      int& axis = vertical ? row_ : column_;
      axis += final == 'A' || final == 'D' ? -n : n;
      // Terminals stop at the edge, but the renderer must not count on it.
      FUZZ_CHECK(axis >= 1 && axis <= (vertical ? 25 : 80), "relative move off the screen");
      return;
    }
    case 'J':
      FUZZ_CHECK(params == "2", "CSI J other than 2J");
      for (TermCell& c : cells_) c = TermCell{" ", static_cast<std::uint8_t>(attr_ & 0x70)};
      cleared_ = true;
      // Where a terminal leaves the cursor on 2J differs; the renderer must say.
      column_ = row_ = 0;
      return;
    case 'K':
      FUZZ_CHECK(params.empty(), "CSI K with parameters");
      FUZZ_CHECK(cleared_ && column_ > 0, "erase with the cursor not known");
      for (int c = column_; c <= 80; ++c) At(c, row_) = TermCell{" ", static_cast<std::uint8_t>(attr_ & 0x70)};
      return;
    case '@':
      FUZZ_CHECK(params.empty(), "CSI @ with parameters");
      FUZZ_CHECK(cleared_ && column_ > 0, "insert with the cursor not known");
      for (int c = 80; c > column_; --c) At(c, row_) = At(c - 1, row_);
      At(column_, row_) = TermCell{" ", static_cast<std::uint8_t>(attr_ & 0x70)};
      return;
    case 'm':
      for (int v : p) {
        if (v == 0) attr_ = 0x07;
        else if (v == 1) attr_ |= 0x08;
        else if (v == 5) attr_ |= 0x80;
        else if (v >= 30 && v <= 37) attr_ = static_cast<std::uint8_t>((attr_ & 0xF8) | PcColour(v - 30));
        else if (v >= 40 && v <= 47) attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | (PcColour(v - 40) << 4));
        else Fail("SGR parameter the renderer does not use", std::to_string(v));
      }
      return;
    default: Fail("unexpected CSI final");
  }
}

void WireTerminal::LineControl(char c) {
  FUZZ_CHECK(cleared_ && row_ > 0, "CR or LF with the cursor not known");
  if (c == '\r') {
    column_ = 1;
    return;
  }
  FUZZ_CHECK(row_ < 25, "LF on the last row would scroll");
  ++row_;
}

void WireTerminal::Glyph(std::string glyph) {
  FUZZ_CHECK(cleared_, "glyph before the first clear");
  FUZZ_CHECK(column_ > 0 && row_ > 0, "glyph written with the cursor not known (after column 80)");
  // On a BBS terminal the last cell scrolls the whole screen.
  FUZZ_CHECK(!(column_ == 80 && row_ == 25), "glyph written into the last cell of the screen");
  At(column_, row_) = TermCell{std::move(glyph), attr_};
  if (column_ < 80) ++column_;
  else column_ = row_ = 0;
}

void WireTerminal::ExpectShows(const platform::ScreenState& model) const {
  FUZZ_CHECK(cleared_, "terminal never cleared");
  auto where = [](int c, int r) { return "cell " + std::to_string(c) + "," + std::to_string(r); };
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const platform::Cell& m = model.grid.At(c, r);
      const TermCell& t = At(c, r);
      if (m.ch == 0 || m.ch == ' ') {
        FUZZ_CHECK(t.glyph == " " && (t.attr & 0x70) == (m.attr & 0x70), "blank cell differs: " + where(c, r));
        continue;
      }
      if (charset_ == platform::Charset::kCp437) {
        FUZZ_CHECK(t.glyph.size() == 1 && static_cast<std::uint8_t>(t.glyph[0]) == platform::Cp437WireByte(m.ch),
                   "glyph differs: " + where(c, r));
      } else {
        FUZZ_CHECK(t.glyph == platform::Cp437Glyph(m.ch), "glyph differs: " + where(c, r));
      }
      FUZZ_CHECK(t.attr == m.attr, "colour differs: " + where(c, r));
    }
  }
  FUZZ_CHECK(column_ == model.cursorColumn && row_ == model.cursorRow, "terminal cursor is not the model's");
}

// --- RenderSink -------------------------------------------------------------

void RenderSink::Present(const platform::ScreenState& state) {
  std::string out = renderer_.Render(state);
  if (invalid_) {
    FUZZ_CHECK(out.find("\x1b[2J") != std::string::npos, "no full repaint after the terminal was given away");
    invalid_ = false;
  }
  bytes_ += out;
  ++presents_;
  wire_.Feed(out);
  wire_.ExpectShows(state);
}

void RenderSink::Invalidate() {
  renderer_.Invalidate();
  invalid_ = true;
}

}  // namespace dialdex::fuzz
