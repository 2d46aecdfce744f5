// Bytes on the wire for the door's typical screen changes: the diffing
// renderer against a renderer that sends every console call as it happens,
// and the lower bound of one byte per cell that changed.
//
// Targets: the renderer never sends more than the immediate one, and at most
// half of it from one list page to the next. Exit code 1 when one is missed.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/charset.h"
#include "platform/terminal/crt.h"
#include "platform/terminal/renderer.h"
#include "support/scripted_keys.h"

using namespace dialdex::platform;
using dialdex::test_support::ScriptedKeys;

namespace {

// The console calls the screens below are made of.
class Console {
 public:
  virtual ~Console() = default;
  virtual Crt& Model() = 0;
  virtual void Window(int l, int t, int r, int b) { Model().Window(l, t, r, b); }
  virtual void GotoXY(int x, int y) { Model().GotoXY(x, y); }
  virtual void TextColor(int c) { Model().TextColor(c); }
  virtual void TextBackground(int c) { Model().TextBackground(c); }
  virtual void Write(std::string_view s) { Model().Write(s); }
  virtual void ClrScr() { Model().ClrScr(); }
  virtual void ClrEol() { Model().ClrEol(); }
  virtual void Flush() { Model().Flush(); }  // the program waits for a key
  virtual std::size_t Bytes() const = 0;
};

// The Crt with its renderer: the terminal gets the difference at each flush.
class DiffConsole : public Console, public OutputSink {
 public:
  explicit DiffConsole(Charset charset) : renderer_(charset) {}
  Crt& Model() override { return crt_; }
  void Present(const ScreenState& state) override { bytes_ += renderer_.Render(state).size(); }
  std::size_t Bytes() const override { return bytes_; }

 private:
  ScriptedKeys keys_;
  Crt crt_{keys_, this, CrtOptions{[](int) {}}};
  Renderer renderer_;
  std::size_t bytes_ = 0;
};

// Sends each call as ANSI the moment it is made, as a door writing straight
// to the line would: a position for every GotoXY, colours when they change,
// the text as it is written.
class ImmediateConsole : public Console {
 public:
  explicit ImmediateConsole(Charset charset) : charset_(charset) {}
  Crt& Model() override { return crt_; }
  std::size_t Bytes() const override { return bytes_; }

  void Window(int l, int t, int r, int b) override {
    crt_.Window(l, t, r, b);
    Position();
  }
  void GotoXY(int x, int y) override {
    crt_.GotoXY(x, y);
    Position();
  }
  void TextColor(int c) override {
    crt_.TextColor(c);
    Colours();
  }
  void TextBackground(int c) override {
    crt_.TextBackground(c);
    Colours();
  }
  void Write(std::string_view s) override {
    for (char ch : s) {
      int column = crt_.CursorColumn(), row = crt_.CursorRow();
      auto b = static_cast<std::uint8_t>(ch);
      crt_.WriteChar(b);
      if (b != 7 && b != 8 && b != 10 && b != 13) Glyph(b);
      // Anything but a step to the right (a control, a wrap, column 80) needs a position.
      if (crt_.CursorRow() != row || crt_.CursorColumn() != column + 1 || column == 80) Position();
    }
  }
  void ClrScr() override {
    crt_.ClrScr();
    if (crt_.WindowLeft() == 1 && crt_.WindowTop() == 1 && crt_.WindowRight() == 80 && crt_.WindowBottom() == 25) {
      Send("\x1b[2J\x1b[H");
      return;
    }
    for (int r = crt_.WindowTop(); r <= crt_.WindowBottom(); ++r) ClearLine(crt_.WindowLeft(), r);
    Position();
  }
  void ClrEol() override {
    crt_.ClrEol();
    ClearLine(crt_.CursorColumn(), crt_.CursorRow());
    Position();
  }
  void Flush() override {}

 private:
  void Send(std::string_view s) { bytes_ += s.size(); }
  void Position() { Send("\x1b[" + std::to_string(crt_.CursorRow()) + ";" + std::to_string(crt_.CursorColumn()) + "H"); }
  void Colours() {
    if (pen_ == crt_.TextAttr()) return;
    pen_ = crt_.TextAttr();
    Send("\x1b[0;1;5;30;40m");  // reset, brightness, blink, colour, background: as much as it takes
    if (!(*pen_ & 0x08)) bytes_ -= 2;
    if (!(*pen_ & 0x80)) bytes_ -= 2;
  }
  void Glyph(std::uint8_t b) { bytes_ += charset_ == Charset::kUtf8 ? Cp437Glyph(b).size() : 1; }
  void ClearLine(int from, int row) {
    Send("\x1b[" + std::to_string(row) + ";" + std::to_string(from) + "H");
    if (crt_.WindowRight() == 80) {
      Send("\x1b[K");
    } else {
      bytes_ += static_cast<std::size_t>(crt_.WindowRight() - from + 1);
    }
  }

  Charset charset_;
  ScriptedKeys keys_;
  Crt crt_{keys_, nullptr, CrtOptions{[](int) {}}};
  std::optional<std::uint8_t> pen_;
  std::size_t bytes_ = 0;
};

// --- The screens, as the door draws them ---------------------------------

std::string Pad(std::string s, std::size_t n) {
  s.resize(n, ' ');
  return s;
}

struct Entry {
  std::string name, phone, baud, software, location;
};

Entry MakeEntry(int n) {
  static const char* kWords[] = {"STARGATE", "NIGHT OWL", "DATA PIT", "LIGHTHOUSE", "PHOENIX", "BLUE MOON",
                                 "CROSSROADS", "IRON GATE", "SILICON", "HARBOUR", "MIDNIGHT", "OUTPOST"};
  static const char* kSoft[] = {"SEARCHLIGHT", "WILDCAT", "PCBOARD", "MAXIMUS", "RENEGADE"};
  Entry e;
  e.name = std::string(kWords[n % 12]) + (n % 3 ? " BBS" : " ONLINE") + (n > 11 ? " " + std::to_string(n) : "");
  e.phone = "(" + std::to_string(201 + n * 7 % 700) + ") " + std::to_string(555) + "-" + std::to_string(1000 + n * 37);
  e.baud = n % 2 ? "14400" : "2400";
  e.software = kSoft[n % 5];
  e.location = n % 2 ? "SPRINGFIELD, IL" : "PORTLAND, OR";
  return e;
}

void StatusLine(Console& c) {
  c.Window(1, 1, 80, 25);
  c.GotoXY(1, 25);
  c.TextColor(0);
  c.TextBackground(7);
  c.Write(" JOHN CALLER              Lvl 50  Time 12/60  Node 1                          ");
  c.Window(1, 1, 80, 24);
}

void CommandBar(Console& c, int selected) {
  static const char* kItems[] = {"Next", "Prev", "Goto", "Zoom", "Find", "Add", "Edit", "Kill", "List", "Help", "Quit"};
  c.GotoXY(1, 23);
  c.TextColor(15);
  c.TextBackground(0);
  c.ClrEol();
  c.GotoXY(3, 23);
  for (int i = 0; i < 11; ++i) {
    c.TextColor(i == selected ? 0 : 11);
    c.TextBackground(i == selected ? 3 : 0);
    c.Write(std::string(" ") + kItems[i] + " ");
    c.TextBackground(0);
    c.Write(" ");
  }
  c.GotoXY(1, 24);
  c.TextColor(7);
  c.ClrEol();
  c.Write(selected == 0 ? "Show the next page of boards" : "Show the previous page of boards");
}

void ListPage(Console& c, int page) {
  c.Window(1, 1, 80, 24);
  c.TextColor(15);
  c.TextBackground(0);
  c.ClrScr();
  c.GotoXY(27, 1);
  c.TextColor(14);
  c.TextBackground(1);
  c.Write("  The BBS Directory List  ");
  c.TextBackground(0);
  c.GotoXY(62, 1);
  c.TextColor(7);
  c.Write("Page " + std::to_string(page) + " of 12");
  c.GotoXY(1, 3);
  c.TextColor(9);
  c.Write("\xC9" + std::string(5, '\xCD') + "\xCB" + std::string(32, '\xCD') + "\xCB" + std::string(16, '\xCD') +
          "\xCB" + std::string(7, '\xCD') + "\xCB" + std::string(14, '\xCD') + "\xBB");
  c.GotoXY(1, 4);
  c.Write("\xBA");
  c.TextColor(15);
  c.Write("  #  \xBA Name                           \xBA Phone          \xBA Baud  \xBA Software     \xBA");
  for (int i = 0; i < 10; ++i) {
    int n = page * 10 + i - 9;
    Entry e = MakeEntry(n);
    c.GotoXY(1, 5 + i);
    c.TextColor(9);
    c.Write("\xBA");
    c.TextColor(14);
    c.Write(" " + Pad(std::to_string(n), 3) + " ");
    c.TextColor(9);
    c.Write("\xBA");
    c.TextColor(11);
    c.Write(" " + Pad(e.name, 30) + " ");
    c.TextColor(9);
    c.Write("\xBA");
    c.TextColor(10);
    c.Write(" " + Pad(e.phone, 14) + " ");
    c.TextColor(9);
    c.Write("\xBA");
    c.TextColor(13);
    c.Write(" " + Pad(e.baud, 5) + " ");
    c.TextColor(9);
    c.Write("\xBA");
    c.TextColor(7);
    c.Write(" " + Pad(e.software, 12) + " ");
    c.TextColor(9);
    c.Write("\xBA");
  }
  c.GotoXY(1, 15);
  c.Write("\xC8" + std::string(5, '\xCD') + "\xCA" + std::string(32, '\xCD') + "\xCA" + std::string(16, '\xCD') +
          "\xCA" + std::string(7, '\xCD') + "\xCA" + std::string(14, '\xCD') + "\xBC");
  CommandBar(c, 0);
}

void ZoomScreen(Console& c, int n) {
  Entry e = MakeEntry(n);
  c.Window(1, 1, 80, 24);
  c.TextColor(15);
  c.TextBackground(0);
  c.ClrScr();
  c.GotoXY(10, 3);
  c.TextColor(9);
  c.Write("\xDA" + std::string(58, '\xC4') + "\xBF");
  const std::vector<std::pair<std::string, std::string>> fields = {
      {"Name", e.name},         {"Phone", e.phone},          {"Baud", e.baud},          {"Storage", "1.2 GB"},
      {"Sysop", "JANE SYSOP"},  {"Location", e.location},    {"Hours", "24 HOURS"},     {"Network", "FIDONET"},
      {"Net number", "1:234/5"}, {"Software", e.software},   {"Comment", "FILES, DOORS AND MESSAGE BASES"},
      {"", "NEW CALLERS WELCOME"}, {"Entered by", "JOHN CALLER"},
  };
  int row = 4;
  for (const auto& [label, value] : fields) {
    c.GotoXY(10, row);
    c.TextColor(9);
    c.Write("\xB3");
    c.TextColor(15);
    c.Write(" " + Pad(label.empty() ? "" : label + ":", 12));
    c.TextColor(11);
    c.Write(Pad(value, 45));
    c.TextColor(9);
    c.Write("\xB3");
    ++row;
  }
  c.GotoXY(10, row);
  c.Write("\xC0" + std::string(58, '\xC4') + "\xD9");
  c.GotoXY(1, 23);
  c.TextColor(14);
  c.ClrEol();
  c.Write("Press any key to return to the list");
}

// --- Measuring ------------------------------------------------------------

std::size_t ChangedCells(const ScreenGrid& from, const ScreenGrid& to) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < from.cells.size(); ++i) n += Renderer::LooksSame(from.cells[i], to.cells[i]) ? 0 : 1;
  return n;
}

struct Step {
  const char* name;
  std::function<void(Console&)> draw;
};

struct Row {
  std::size_t changed, immediate, renderer;
};

std::vector<Row> Replay(Charset charset, const std::vector<Step>& steps) {
  DiffConsole diff(charset);
  ImmediateConsole immediate(charset);
  ScreenGrid before;  // the terminal's first clear shows blanks
  for (Cell& c : before.cells) c = Cell{' ', 0x07};
  std::vector<Row> rows;
  for (const Step& step : steps) {
    std::size_t d0 = diff.Bytes(), i0 = immediate.Bytes();
    step.draw(diff);
    diff.Flush();
    step.draw(immediate);
    ScreenGrid after = diff.Model().Screen();
    rows.push_back(Row{ChangedCells(before, after), immediate.Bytes() - i0, diff.Bytes() - d0});
    before = after;
  }
  return rows;
}

}  // namespace

int main() {
  const std::vector<Step> steps = {
      {"first list page", [](Console& c) { StatusLine(c); ListPage(c, 1); }},
      {"page to page", [](Console& c) { ListPage(c, 2); }},
      {"command bar step", [](Console& c) { CommandBar(c, 1); }},
      {"zoom screen", [](Console& c) { ZoomScreen(c, 13); }},
      {"zoom, next entry", [](Console& c) { ZoomScreen(c, 14); }},
      {"back to the list", [](Console& c) { ListPage(c, 2); }},
  };
  std::vector<Row> cp437 = Replay(Charset::kCp437, steps);
  std::vector<Row> utf8 = Replay(Charset::kUtf8, steps);

  bool ok = true;
  std::printf("bytes sent; lower bound = cells that changed (one byte each at least)\n");
  std::printf("%-18s %8s | %10s %9s %6s | %10s %9s %6s\n", "", "lower", "cp437", "", "", "utf8", "", "");
  std::printf("%-18s %8s | %10s %9s %6s | %10s %9s %6s\n", "sequence", "bound", "immediate", "renderer", "ratio",
              "immediate", "renderer", "ratio");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    auto ratio = [](const Row& r) { return r.immediate ? static_cast<double>(r.renderer) / static_cast<double>(r.immediate) : 0.0; };
    std::printf("%-18s %8zu | %10zu %9zu %6.2f | %10zu %9zu %6.2f\n", steps[i].name, cp437[i].changed,
                cp437[i].immediate, cp437[i].renderer, ratio(cp437[i]), utf8[i].immediate, utf8[i].renderer,
                ratio(utf8[i]));
    for (const Row* r : {&cp437[i], &utf8[i]}) {
      if (r->renderer > r->immediate) ok = false;
      if (i == 1 && r->renderer * 2 > r->immediate) ok = false;
    }
  }
  std::printf("%s\n", ok ? "targets met: never above immediate, page to page at most half"
                         : "TARGET MISSED");
  return ok ? 0 : 1;
}
