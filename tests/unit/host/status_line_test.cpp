/*
 * Pins the text of the status line and the count of minutes since logon. The status line cases
 * start from the one record that Ann() builds, change a few fields and compare either the whole
 * line or pieces at 0-based offsets.
 */
#include "host/status_line.h"

#include <gtest/gtest.h>

using namespace dialdex::host;

namespace {
CallerInfo Ann() {
  CallerInfo v;
  v.name = "ANN CALLER";
  v.accessLevel = 20;
  v.secondLevel = 10;
  v.elapsedMinutes = 5;
  v.timeLimit = 60;
  v.node = 1;
  // A set flag shows in upper case and a clear one in lower case, so s and c alone give SaCnl; a
  // clear i leaves a blank.
  v.flags.s = true;
  v.flags.c = true;
  return v;
}
}  // namespace

TEST(StatusLine, TheTwoDocumentedLines) {
  EXPECT_EQ(BuildStatusLine(Ann()),
            " User: ANN CALLER                Access:  20/ 10  Time: 5/  60 Node 1  SaCnl ");
  CallerInfo v = Ann();
  v.accessLevel = 255;
  v.secondLevel = 100;
  v.elapsedMinutes = 123;
  v.timeLimit = 1440;
  v.node = 12;
  v.flags.a = v.flags.nl = v.flags.i = true;
  std::string line = BuildStatusLine(v);
  EXPECT_EQ(line, " User: ANN CALLER                Access: 255/100  Time: 123/1440 Node 12 SACNlI");
  // 50 characters before "Time: ", 14 for "Time: 123/1440", 9 for " Node 12 " and 6 for the flags
  // make 79.
  EXPECT_EQ(line.size(), 79u);
}

TEST(StatusLine, NamePaddingAndWideNumbers) {
  CallerInfo v = Ann();
  v.name = std::string(25, 'N');
  std::string line = BuildStatusLine(v);
  EXPECT_EQ(line.substr(32, 9), " Access: ");  // 25 characters: no padding
  EXPECT_EQ(line.find("Time: "), 50u);

  // The fourth digit eats one of the two blanks before "Time: ", which keeps its place.
  v.accessLevel = 1000;
  line = BuildStatusLine(v);
  EXPECT_EQ(line.substr(32, 14), " Access: 1000/");
  EXPECT_EQ(line.find("Time: "), 50u);  // column 51 still

  v = Ann();
  v.name = std::string(30, 'N');
  line = BuildStatusLine(v);
  EXPECT_EQ(line.substr(37, 9), " Access: ");  // five columns to the right
  EXPECT_EQ(line.substr(46, 8), " 20/ 10T");    // nothing added before "Time: "
  EXPECT_EQ(line.size(), 79u);                  // cut: the place of the I falls off
  EXPECT_EQ(line.substr(53), "Time: 5/  60 Node 1  SaCnl");
  v.flags.i = true;
  EXPECT_EQ(BuildStatusLine(v).substr(53), "Time: 5/  60 Node 1  SaCnl");
}

TEST(StatusLine, NodeBelowTenGetsTwoBlanks) {
  CallerInfo v = Ann();
  v.node = 9;
  EXPECT_NE(BuildStatusLine(v).find(" Node 9  SaC"), std::string::npos);
  v.node = 10;
  EXPECT_NE(BuildStatusLine(v).find(" Node 10 SaC"), std::string::npos);
}

TEST(ElapsedMinutes, CountsOnPastMidnight) {
  // The present time comes first, the logon second: 10 - 1430 = -1420, and a day of 1440 minutes
  // added gives 20.
  EXPECT_EQ(ElapsedMinutes({0, 10}, {23, 50}), 20);
  EXPECT_EQ(ElapsedMinutes({12, 0}, {12, 0}), 0);
  EXPECT_EQ(ElapsedMinutes({11, 59}, {12, 0}), 1439);
  EXPECT_EQ(ElapsedMinutes({13, 5}, {12, 0}), 65);
}
