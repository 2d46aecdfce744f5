// Pictures paced to a slow line: a caller whose line takes 2400 bps presses
// Next ten times, 150 ms apart, on a pty and on a socket whose speed the
// door was given, and on a pty whose speed nobody gave but whose terminal
// answers "where is the cursor". The door must show
// the last page exactly (read back through libvterm) and send far less than
// painting every page would, the keys all arriving. (How soon it shows is the
// wire benchmark's to hold.)
#include <gtest/gtest.h>

#include <cstdio>

#include "bench/support/paced_presses.h"

using namespace dialdex::bench;

namespace {

template <class LineType>
void ExpectPaced(Told told = Told::kSpeed) {
  LineType line;
  const PacedPresses run = RunPresses(line.Ends(), 2400, told);
  const char* name = line.Ends().name;
  EXPECT_TRUE(run.lastPageShown) << name << "\n" << run.differences;
  EXPECT_EQ(run.pagesReached, kPresses + 1) << name << ": every key arrived";
  EXPECT_LE(run.share, 0.30) << name;
  std::printf("%s: %.2f of painting every page, the last page %.2f s after the last key\n", name, run.share,
              run.secondsAfterLastKey);
}

TEST(TerminalPacing, SlowPtyShowsTheLastPageAsOneDifference) { ExpectPaced<PtyLine>(); }

TEST(TerminalPacing, SlowSocketShowsTheLastPageAsOneDifference) { ExpectPaced<SocketLine>(); }

TEST(TerminalPacing, SlowPtyWithoutASpeedIsPacedByTheTerminalsAnswers) {
  ExpectPaced<PtyLine>(Told::kNothingTerminalAnswers);
}

}  // namespace
