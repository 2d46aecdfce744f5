// Bytes on the wire for the door's typical screen changes. The door itself
// runs on a board of 60 varied entries, for a caller who presses each key once
// the screen has come; every screen it presents is sent by the renderer, for
// a terminal that did not answer and for a CTerm that did (REP, CHA, VPA, BS),
// and painted by ncurses (TERM=ansi as Debian ships it, with rep, and the same
// entry without), beside the lower bound of one byte per changed cell. The
// closing screen, after Quit, is measured on its own. The same kind of
// screens, as console calls, are also sent as each call is made, the way a
// door writing straight to the line would.
//
// Targets: for a terminal that did not answer, no step above the bytes it
// took once no picture relied on what a bare LF does to the column (the
// figures below), a page change at most 1.87 bytes per changed cell; for a
// CTerm, the closing screen at most 0.85 of ncurses (ansi) and the whole
// scenario at most 0.80; the renderer's
// CPU for a page change under 0.45 ms; never above the writer that sends each
// call. Next pressed ten times at 2400 bps, on a pty and a socket whose speed
// the door was given and on a pty whose terminal answers "where is the
// cursor": at most 0.30 of painting every page, the last page within 1.5
// times the least the line allows (one page change at its speed); on a pty
// whose terminal never answers, no worse than painting every page; at 33600
// bps no more than painting every page, within 3 times the least (about 1 s).
// Exit code 1 when one is missed.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "bench/support/bench_consoles.h"
#include "bench/support/curses_painter.h"
#include "bench/support/door_screens.h"
#include "bench/support/door_session.h"
#include "bench/support/paced_presses.h"

using namespace dialdex::bench;
using dialdex::list::BbsRecord;

namespace {

std::size_t ChangedCells(const ScreenGrid& from, const ScreenGrid& to) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < from.cells.size(); ++i) n += Renderer::LooksSame(from.cells[i], to.cells[i]) ? 0 : 1;
  return n;
}

// A screen of console calls.
struct Step {
  const char* name;
  std::function<void(Console&)> draw;
};

double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// CPU time of rendering `state` from the renderer as it was before the flush:
// the best of a few batches, so that a busy machine counts as little as it can.
double RenderMicroseconds(const Renderer& before, const ScreenState& state) {
  constexpr int kBatches = 5, kRuns = 40;
  double best = 0;
  std::size_t sink = 0;
  for (int b = 0; b < kBatches; ++b) {
    double start = ThreadCpuMicroseconds();
    for (int i = 0; i < kRuns; ++i) {
      Renderer r = before;
      sink += r.Render(state).size();
    }
    double us = (ThreadCpuMicroseconds() - start) / kRuns;
    if (b == 0 || us < best) best = us;
  }
  return sink ? best : 0.0;
}

struct DoorRow {
  std::size_t changed = 0, cp437 = 0, cterm = 0, utf8 = 0, ansi = 0, noRep = 0;
  double microseconds = 0;  // the slowest of the renderers' flushes
};

// What a CTerm that answers the door's question may be sent.
constexpr TerminalCaps kCterm{.rep = true, .ech = true, .vpa = true, .cha = true, .el1 = true, .bs = true};

// The door's screens through the renderer in both charsets, for a CTerm, and
// through ncurses.
std::vector<DoorRow> ReplayDoor(const std::vector<ScreenState>& screens) {
  Renderer cp437(Charset::kCp437), utf8(Charset::kUtf8), cterm(Charset::kCp437, kCterm);
  CursesPainter ansi("ansi"), noRep("ansi-norep");
  ScreenGrid before;  // the terminal's first clear shows blanks
  for (Cell& c : before.cells) c = Cell{' ', 0x07};
  std::vector<DoorRow> rows;
  for (const ScreenState& state : screens) {
    DoorRow row;
    row.changed = ChangedCells(before, state.grid);
    row.microseconds = std::max({RenderMicroseconds(cp437, state), RenderMicroseconds(utf8, state),
                                 RenderMicroseconds(cterm, state)});
    row.cp437 = cp437.Render(state).size();
    row.cterm = cterm.Render(state).size();
    row.utf8 = utf8.Render(state).size();
    row.ansi = ansi.Paint(state);
    row.noRep = noRep.Paint(state);
    before = state.grid;
    rows.push_back(row);
  }
  return rows;
}

// The console-call screens, diffed and sent call by call.
struct CallsRow {
  std::size_t immediate = 0, renderer = 0;
};

std::vector<CallsRow> ReplayCalls(Charset charset, const std::vector<Step>& steps) {
  DiffConsole diff(charset);
  ImmediateConsole immediate(charset);
  std::vector<CallsRow> rows;
  for (const Step& step : steps) {
    CallsRow row;
    std::size_t d0 = diff.Bytes(), i0 = immediate.Bytes();
    step.draw(diff);
    diff.Flush();
    step.draw(immediate);
    row.immediate = immediate.Bytes() - i0;
    row.renderer = diff.Bytes() - d0;
    rows.push_back(row);
  }
  return rows;
}

double Ratio(std::size_t a, std::size_t b) { return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0; }

class Targets {
 public:
  // Counts a miss; the mark that goes beside the figure.
  const char* Check(bool missed) {
    if (missed) ok_ = false;
    return missed ? " <-" : "";
  }
  bool Met() const { return ok_; }

 private:
  bool ok_ = true;
};

const char kRight[] = "\x00M", kLeft[] = "\x00K";

const std::vector<Keystroke>& DoorKeys() {
  static const std::vector<Keystroke> keys = {
      {" ", "welcome -> page 1"},     {"N", "next page (2)", true},   {"N", "next page (3)", true},
      {"P", "prev page (2)", true},   {{kRight, 2}, "command bar step"}, {{kRight, 2}, "command bar step"},
      {{kLeft, 2}, "command bar step"}, {{kLeft, 2}, "command bar step"}, {"Z", "zoom: its prompt"},
      {"1", "zoom: a digit"},         {"4", "zoom: a digit"},         {"\r", "zoom an entry"},
      {"\r", "back from zoom"},       {"N", "next page (3)", true},   {"N", "next page (4)", true},
  };
  return keys;
}

// What each step took for a terminal that does not answer, once moves down
// went by CR LF or CSI B instead of a bare LF away from column 1 (a host on
// the way may turn LF into CR LF): it must never take more.
constexpr std::size_t kUnansweredBytes[] = {728, 1579, 696, 687, 687, 65, 63, 71, 67, 95, 1, 1, 1025, 1322, 687, 692};

void PrintDoorTable(const std::vector<DoorRow>& rows, Targets& targets, double& slowestPage) {
  std::printf("the door's screens, bytes on the wire (CP437); lower bound = changed cells\n");
  std::printf("%-18s %7s %8s %6s | %6s %5s | %7s %5s | %6s %5s | %6s | %7s\n", "step", "changed", "renderer", "B/cell",
              "CTerm", "ratio", "ansi", "ratio", "no rep", "ratio", "UTF-8", "CPU us");
  DoorRow total;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const DoorRow& r = rows[i];
    const Keystroke* key = i == 0 ? nullptr : &DoorKeys()[i - 1];
    const bool page = key && key->pageChange;
    const double perCell = Ratio(r.cp437, r.changed);
    const bool grew = i < std::size(kUnansweredBytes) && r.cp437 > kUnansweredBytes[i];
    std::printf("%-18s %7zu %8zu%s %6.2f%s | %6zu %5.2f | %7zu %5.2f | %6zu %5.2f | %6zu | %7.1f\n",
                key ? key->brings : "welcome screen", r.changed, r.cp437, targets.Check(grew), perCell,
                targets.Check(page && perCell > 1.87), r.cterm, Ratio(r.cterm, r.ansi), r.ansi,
                Ratio(r.cp437, r.ansi), r.noRep, Ratio(r.cp437, r.noRep), r.utf8, r.microseconds);
    if (page) slowestPage = std::max(slowestPage, r.microseconds);
    total.changed += r.changed, total.cp437 += r.cp437, total.cterm += r.cterm, total.utf8 += r.utf8;
    total.ansi += r.ansi, total.noRep += r.noRep;
  }
  std::printf("%-18s %7zu %8zu   %6.2f   | %6zu %5.2f%s | %7zu %5.2f | %6zu %5.2f | %6zu |\n", "whole scenario",
              total.changed, total.cp437, Ratio(total.cp437, total.changed), total.cterm, Ratio(total.cterm, total.ansi),
              targets.Check(Ratio(total.cterm, total.ansi) > 0.80), total.ansi, Ratio(total.cp437, total.ansi),
              total.noRep, Ratio(total.cp437, total.noRep), total.utf8);
}

// The closing screen the door shows after Quit and Yes, from the page.
void PrintClosingScreen(const std::vector<BbsRecord>& list, Targets& targets) {
  const std::vector<Keystroke> keys = {{" ", "welcome -> page 1"}, {"Q", "quit?"}, {"Y", "closing screen"}};
  const std::vector<DoorRow> rows = ReplayDoor(DoorScreens(list, keys, true));
  const DoorRow& r = rows.back();
  std::printf("\nthe closing screen: renderer %zu, CTerm %zu (%.2f of ansi)%s, ansi %zu, no rep %zu\n", r.cp437,
              r.cterm, Ratio(r.cterm, r.ansi), targets.Check(Ratio(r.cterm, r.ansi) > 0.85), r.ansi, r.noRep);
}

std::vector<Step> CallSteps(const std::vector<BbsRecord>& list) {
  return {
      {"welcome screen", [](Console& c) { StatusLine(c); WelcomeScreen(c); }},
      {"welcome -> page 1", [&list](Console& c) { ListPage(c, list, 1); }},
      {"next page (2)", [&list](Console& c) { ListPage(c, list, 2); }},
      {"next page (3)", [&list](Console& c) { ListPage(c, list, 3); }},
      {"prev page (2)", [&list](Console& c) { ListPage(c, list, 2); }},
      {"command bar step", [](Console& c) { CommandBar(c, 1); }},
      {"command bar step", [](Console& c) { CommandBar(c, 2); }},
      {"zoom an entry", [&list](Console& c) { ZoomScreen(c, list, 14); }},
      {"back from zoom", [&list](Console& c) { ListPage(c, list, 2); }},
  };
}

void PrintCallsTable(const std::vector<Step>& steps, Targets& targets) {
  const std::vector<CallsRow> cp437 = ReplayCalls(Charset::kCp437, steps);
  const std::vector<CallsRow> utf8 = ReplayCalls(Charset::kUtf8, steps);
  std::printf("\nthe same kind of screens as console calls: sent as each call is made, or diffed\n");
  std::printf("%-18s %9s %8s %6s | %9s %8s %6s\n", "sequence", "CP437 each", "renderer", "ratio", "UTF-8 each",
              "renderer", "ratio");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const CallsRow &a = cp437[i], &b = utf8[i];
    std::printf("%-18s %9zu %8zu %6.2f%s | %9zu %8zu %6.2f%s\n", steps[i].name, a.immediate, a.renderer,
                Ratio(a.renderer, a.immediate), targets.Check(a.renderer > a.immediate), b.immediate, b.renderer,
                Ratio(b.renderer, b.immediate), targets.Check(b.renderer > b.immediate));
  }
}

// Next pressed ten times on a slow line: what went out against painting every
// page, and when the last page showed, against the least the line allows (one
// page change at its speed). `mostTimes`: that many times the least at most.
const char* ToldName(Told told) {
  switch (told) {
    case Told::kSpeed: return "speed given";
    case Told::kNothingTerminalAnswers: return "no speed, terminal answers";
    case Told::kNothingTerminalSilent: return "no speed, terminal silent";
  }
  return "";
}

template <class LineType>
void PrintPacing(long bps, Told told, double mostShare, double mostTimes, Targets& targets) {
  LineType line;
  const PacedPresses run = RunPresses(line.Ends(), bps, told);
  const bool missed = !run.lastPageShown || run.pagesReached != kPresses + 1;
  const double least = static_cast<double>(OnePageChangeBytes()) * 10.0 / static_cast<double>(bps);
  const double times = run.secondsAfterLastKey / least;
  std::printf("%-6s %6ld bps, %-26s: %.2f of painting every page%s, the last page %.2f s after the last key, "
              "%.2fx the least (%.2f s)%s%s\n",
              line.Ends().name, bps, ToldName(told), run.share, targets.Check(run.share > mostShare),
              run.secondsAfterLastKey, times, least, targets.Check(times > mostTimes), targets.Check(missed));
}

}  // namespace

int main() {
  // ncurses finds the entry without rep beside the system's ones.
  setenv("TERMINFO_DIRS", DIALDEX_BENCH_TERMINFO ":", 1);
  const std::vector<BbsRecord> list = VariedList(60);
  Targets targets;
  double slowestPage = 0;
  PrintDoorTable(ReplayDoor(DoorScreens(list, DoorKeys())), targets, slowestPage);
  PrintClosingScreen(list, targets);
  PrintCallsTable(CallSteps(list), targets);
  std::printf("\nNext pressed %d times, %lld ms apart, on a line read at its speed\n", kPresses,
              static_cast<long long>(kBetweenPresses.count()));
  PrintPacing<PtyLine>(2400, Told::kSpeed, 0.30, 1.5, targets);
  PrintPacing<SocketLine>(2400, Told::kSpeed, 0.30, 1.5, targets);
  PrintPacing<PtyLine>(2400, Told::kNothingTerminalAnswers, 0.30, 1.5, targets);
  // A terminal that never answers gets what it got before the door asked:
  // every page whole, the last when the line has carried them all.
  const double everyPageTimes = static_cast<double>(EveryPageBytes()) / static_cast<double>(OnePageChangeBytes());
  PrintPacing<PtyLine>(2400, Told::kNothingTerminalSilent, 1.01, everyPageTimes, targets);
  PrintPacing<PtyLine>(33600, Told::kSpeed, 1.0, 3.0, targets);
  PrintPacing<SocketLine>(33600, Told::kSpeed, 1.0, 3.0, targets);
  PrintPacing<PtyLine>(33600, Told::kNothingTerminalAnswers, 1.0, 3.0, targets);
  targets.Check(slowestPage >= 450.0);
  std::printf("\nslowest page change: %.1f us of the renderer's CPU\n", slowestPage);
  std::printf("%s\n", targets.Met() ? "targets met" : "TARGET MISSED (marked <-)");
  return targets.Met() ? 0 : 1;
}
