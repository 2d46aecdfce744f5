// Bytes on the wire for the door's typical screen changes: the diffing
// renderer beside a renderer that sends every console call as it happens,
// beside ncurses painting the same screens (TERM=ansi as Debian ships it, and
// the same entry without rep), and the lower bound of one byte per changed cell.
//
// Targets: never above the immediate renderer; every sequence at most 0.85 of
// ncurses (ansi), the whole scenario at most 0.78; a page change at most 1.8
// bytes per changed cell and under 1 ms of CPU. Exit code 1 when one is missed.
#include <time.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/bench_consoles.h"
#include "bench/support/curses_painter.h"
#include "bench/support/door_screens.h"

using namespace dialdex::bench;

namespace {

std::size_t ChangedCells(const ScreenGrid& from, const ScreenGrid& to) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < from.cells.size(); ++i) n += Renderer::LooksSame(from.cells[i], to.cells[i]) ? 0 : 1;
  return n;
}

struct Step {
  const char* name;
  bool pageChange;
  std::function<void(Console&)> draw;
};

struct Row {
  std::size_t changed = 0, immediate = 0, renderer = 0, ansi = 0, noRep = 0;
  double microseconds = 0;  // renderer CPU for the flush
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

std::vector<Row> Replay(Charset charset, const std::vector<Step>& steps, bool withCurses) {
  DiffConsole diff(charset);
  ImmediateConsole immediate(charset);
  std::unique_ptr<CursesPainter> ansi, noRep;
  if (withCurses) {
    ansi = std::make_unique<CursesPainter>("ansi");
    noRep = std::make_unique<CursesPainter>("ansi-norep");
  }
  ScreenGrid before;  // the terminal's first clear shows blanks
  for (Cell& c : before.cells) c = Cell{' ', 0x07};
  std::vector<Row> rows;
  for (const Step& step : steps) {
    Row row;
    Renderer wireBefore = diff.Wire();
    std::size_t d0 = diff.Bytes(), i0 = immediate.Bytes();
    step.draw(diff);
    diff.Flush();
    step.draw(immediate);
    const ScreenState& after = diff.Shown();
    row.changed = ChangedCells(before, after.grid);
    row.immediate = immediate.Bytes() - i0;
    row.renderer = diff.Bytes() - d0;
    if (withCurses) {
      row.ansi = ansi->Paint(after);
      row.noRep = noRep->Paint(after);
    }
    row.microseconds = RenderMicroseconds(wireBefore, after);
    before = after.grid;
    rows.push_back(row);
  }
  return rows;
}

double Ratio(std::size_t a, std::size_t b) { return b ? static_cast<double>(a) / static_cast<double>(b) : 0.0; }

}  // namespace

int main() {
  // ncurses finds the entry without rep beside the system's ones.
  setenv("TERMINFO_DIRS", DIALDEX_BENCH_TERMINFO ":", 1);
  const std::vector<Entry> list = VariedList(60);
  const std::vector<Step> steps = {
      {"welcome screen", false, [](Console& c) { StatusLine(c); WelcomeScreen(c); }},
      {"welcome -> page 1", false, [&](Console& c) { ListPage(c, list, 1); }},
      {"next page (2)", true, [&](Console& c) { ListPage(c, list, 2); }},
      {"next page (3)", true, [&](Console& c) { ListPage(c, list, 3); }},
      {"prev page (2)", true, [&](Console& c) { ListPage(c, list, 2); }},
      {"command bar step", false, [](Console& c) { CommandBar(c, 1); }},
      {"command bar step", false, [](Console& c) { CommandBar(c, 2); }},
      {"zoom an entry", false, [&](Console& c) { ZoomScreen(c, list, 14); }},
      {"back from zoom", false, [&](Console& c) { ListPage(c, list, 2); }},
      {"next page (3)", true, [&](Console& c) { ListPage(c, list, 3); }},
      {"next page (4)", true, [&](Console& c) { ListPage(c, list, 4); }},
  };
  const std::vector<Row> cp437 = Replay(Charset::kCp437, steps, true);
  const std::vector<Row> utf8 = Replay(Charset::kUtf8, steps, false);

  bool ok = true;
  auto miss = [&ok](bool missed) {
    if (missed) ok = false;
    return missed ? " <-" : "";
  };
  Row total;
  double slowestPage = 0;
  std::printf("bytes on the wire, CP437; lower bound = changed cells (a byte each at least)\n");
  std::printf("%-18s %7s %9s %8s %6s | %7s %6s | %7s %6s | %8s\n", "sequence", "changed", "immediate", "renderer",
              "B/cell", "ansi", "ratio", "no rep", "ratio", "CPU us");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const Row& r = cp437[i];
    const double perCell = Ratio(r.renderer, r.changed);
    std::printf("%-18s %7zu %9zu %8zu %6.2f%s | %7zu %6.2f%s | %7zu %6.2f | %8.1f\n", steps[i].name, r.changed,
                r.immediate, r.renderer, perCell, miss(steps[i].pageChange && perCell > 1.8), r.ansi,
                Ratio(r.renderer, r.ansi), miss(Ratio(r.renderer, r.ansi) > 0.85), r.noRep, Ratio(r.renderer, r.noRep),
                r.microseconds);
    miss(r.renderer > r.immediate || utf8[i].renderer > utf8[i].immediate);
    if (steps[i].pageChange) slowestPage = std::max(slowestPage, std::max(r.microseconds, utf8[i].microseconds));
    total.changed += r.changed, total.immediate += r.immediate, total.renderer += r.renderer;
    total.ansi += r.ansi, total.noRep += r.noRep;
  }
  std::printf("%-18s %7zu %9zu %8zu %6.2f   | %7zu %6.2f%s | %7zu %6.2f |\n", "whole scenario", total.changed,
              total.immediate, total.renderer, Ratio(total.renderer, total.changed), total.ansi,
              Ratio(total.renderer, total.ansi), miss(Ratio(total.renderer, total.ansi) > 0.78), total.noRep,
              Ratio(total.renderer, total.noRep));

  std::printf("\nUTF-8 output (Linux terminal emulators)\n%-18s %9s %8s %6s\n", "sequence", "immediate", "renderer",
              "ratio");
  for (std::size_t i = 0; i < steps.size(); ++i)
    std::printf("%-18s %9zu %8zu %6.2f\n", steps[i].name, utf8[i].immediate, utf8[i].renderer,
                Ratio(utf8[i].renderer, utf8[i].immediate));
  miss(slowestPage >= 1000.0);
  std::printf("\nslowest page change: %.1f us of CPU\n", slowestPage);
  std::printf("%s\n", ok ? "targets met" : "TARGET MISSED (marked <-)");
  return ok ? 0 : 1;
}
