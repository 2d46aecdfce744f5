#pragma once
// ncurses painting the same screens, for comparison: a terminal of 80 x 25 on
// a file, each screen given cell by cell and refreshed, the bytes of every
// refresh counted. Glyphs go as raw CP437 bytes; every cell keeps the
// attribute the door wrote it with, so blanks carry the colour of the text
// around them as they do in the screen model.
#include <curses.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/terminal/charset.h"
#include "platform/terminal/screen.h"

namespace dialdex::bench {

class CursesPainter {
 public:
  explicit CursesPainter(const char* term) {
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    out_ = std::tmpfile();
    in_ = std::fopen("/dev/null", "r");
    screen_ = out_ && in_ ? newterm(term, out_, in_) : nullptr;
    if (!screen_) throw std::runtime_error(std::string("ncurses cannot start terminal ") + term);
    set_term(screen_);
    start_color();
    // A BBS terminal shows light grey on black after a reset: those are its
    // default colours, in which ncurses may clear and erase.
    use_default_colors();
    use_legacy_coding(2);  // bytes 80h-FFh are glyphs, as in CP437
    for (int fg = 0; fg < 8; ++fg)
      for (int bg = 0; bg < 8; ++bg)
        if (int pair = Pair(fg, bg))
          init_pair(static_cast<short>(pair), static_cast<short>(fg == COLOR_WHITE ? -1 : fg),
                    static_cast<short>(bg == COLOR_BLACK ? -1 : bg));
  }
  ~CursesPainter() {
    set_term(screen_);
    endwin();
    delscreen(screen_);
    std::fclose(out_);
    std::fclose(in_);
  }
  CursesPainter(const CursesPainter&) = delete;
  CursesPainter& operator=(const CursesPainter&) = delete;

  // Bytes ncurses sends to bring its terminal to `state`.
  std::size_t Paint(const platform::ScreenState& state) {
    set_term(screen_);
    for (int r = 1; r <= platform::kScreenRows; ++r) {
      for (int c = 1; c <= platform::kScreenColumns; ++c) {
        const platform::Cell& cell = state.grid.At(c, r);
        mvwaddch(stdscr, r - 1, c - 1, Curses(cell));
      }
    }
    wmove(stdscr, state.cursorRow - 1, state.cursorColumn - 1);
    wrefresh(stdscr);
    std::fflush(out_);
    long at = std::ftell(out_);
    std::size_t sent = static_cast<std::size_t>(at) - counted_;
    counted_ = static_cast<std::size_t>(at);
    return sent;
  }

 private:
  static int Ansi(int pc) { return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2); }
  // Pair 0 is white on black, the terminal's own colours.
  static int Pair(int fg, int bg) { return (7 - fg) * 8 + bg; }
  static chtype Curses(const platform::Cell& cell) {
    int bg = Ansi((cell.attr >> 4) & 7);
    std::uint8_t glyph = cell.ch == 0 ? ' ' : platform::Cp437WireByte(cell.ch);
    chtype ch = glyph | COLOR_PAIR(Pair(Ansi(cell.attr & 7), bg));
    if (cell.attr & 0x08) ch |= A_BOLD;
    if (cell.attr & 0x80) ch |= A_BLINK;
    return ch;
  }

  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  std::size_t counted_ = 0;
};

}  // namespace dialdex::bench
