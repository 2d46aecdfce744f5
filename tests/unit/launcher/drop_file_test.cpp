/*
 * Feeds DOOR32 drop file texts to ParseDoor32 and checks the fields or the error that comes back.
 * Good gives eleven valid lines, a test changes some of them, and Join turns them into file text
 * with the line end under test. A result holds either a drop or a one-line error, so the tests
 * check drop before reading through it.
 */
#include "launcher/drop_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialdex::launcher;

namespace {

// The last line gets an end too; a test that wants it bare has to cut it off.
std::string Join(const std::vector<std::string>& lines, const std::string& end) {
  std::string s;
  for (const std::string& l : lines) s += l + end;
  return s;
}

std::vector<std::string> Good() {
  return {"2", "5", "115200", "Mystic 1.12", "17", "Ann Q. Caller", "ANN CALLER", "20", "45", "1", "3"};
}

}  // namespace

TEST(Door32, ReadsEveryFieldWithLfAndWithCrLfLineEnds) {
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
    DropFileResult r = ParseDoor32(Join(Good(), end));
    ASSERT_TRUE(r.drop) << r.error;
    const DropFile& d = *r.drop;
    EXPECT_EQ(d.commType, CommType::kTelnet);
    EXPECT_TRUE(d.OnLine());
    EXPECT_EQ(d.handle, 5);
    EXPECT_EQ(d.baud, 115200);
    EXPECT_EQ(d.bbsId, "Mystic 1.12");
    EXPECT_EQ(d.userRecord, 17);
    EXPECT_EQ(d.realName, "Ann Q. Caller");  // no CR left on a text line
    EXPECT_EQ(d.alias, "ANN CALLER");
    EXPECT_EQ(d.securityLevel, 20);
    EXPECT_EQ(d.minutesLeft, 45);
    EXPECT_TRUE(d.Ansi());
    EXPECT_EQ(d.node, 3);
  }
}

// Where the caller is, by lines 1 and 2: handle -1 is no socket, and with
// comm type 0 a host's door on standard I/O, whoever calls.
TEST(Door32, CommTypeAndHandleSayWhetherTheCallerIsOnALine) {
  struct Case {
    const char* type;
    const char* handle;
    bool onLine, onStdio;
  };
  // Types 1 and 2 are on a line even with handle -1. Type 0 is on a line only in the row with -1,
  // which is also the only one on standard I/O; handles 0 and 5 leave it local.
  const Case cases[] = {
      {"0", "0", false, false}, {"0", "-1", true, true},  {"1", "-1", true, false},
      {"2", "-1", true, false}, {"2", "1", true, false},  {"0", "5", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " / " + c.handle);
    std::vector<std::string> lines = Good();
    lines[0] = c.type;
    lines[1] = c.handle;
    DropFileResult r = ParseDoor32(Join(lines, "\n"));
    ASSERT_TRUE(r.drop) << r.error;
    EXPECT_EQ(r.drop->OnLine(), c.onLine);
    EXPECT_EQ(r.drop->OnStdio(), c.onStdio);
  }
}

TEST(Door32, LastLineWithoutLineEndExtraLinesAndLocalAsciiCaller) {
  std::vector<std::string> lines = Good();
  lines[0] = "0";
  // Emulation 0 is the plain ASCII caller, for whom Ansi() is false.
  lines[9] = "0";
  std::string text = Join(lines, "\r\n");
  text.resize(text.size() - 2);  // some hosts end the last line with nothing
  DropFileResult r = ParseDoor32(text);
  ASSERT_TRUE(r.drop) << r.error;
  EXPECT_FALSE(r.drop->OnLine());
  EXPECT_FALSE(r.drop->Ansi());
  EXPECT_EQ(r.drop->node, 3);

  // Lines after the eleventh do not make the file invalid.
  DropFileResult more = ParseDoor32(Join(Good(), "\n") + "extra\nlines\n");
  EXPECT_TRUE(more.drop) << more.error;
}

TEST(Door32, BadFilesGiveOneLineNamingTheFault) {
  struct Case {
    const char* what;
    int line;  // 0-based line to change; -1: drop the last lines
    std::string value;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"ten lines", -1, "", "line 11: node number is missing"},
      {"comm type not a number", 0, "telnet", "line 1 (comm type) is not a number"},
      {"comm type out of range", 0, "3", "line 1 (comm type) is 3"},
      {"security level with letters", 7, "20a", "line 8 (security level) is not a number"},
      {"empty minutes", 8, "", "line 9 (minutes left) is not a number"},
      {"negative minutes", 8, "-5", "line 9 (minutes left) is negative"},
      {"node not a number", 10, "one", "line 11 (node number) is not a number"},
      {"no name at all", 5, "", "both empty"},
  };
  // Every case starts from a new copy of the good lines, so the message can only come from the
  // fault put in here.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = Good();
    if (c.line < 0) {
      // Ten lines remain, and the missing one is the node number.
      lines.pop_back();
    } else {
      lines[static_cast<std::size_t>(c.line)] = c.value;
      // One usable name would be enough, so the alias must go as well; a single space counts as
      // empty.
      if (c.line == 5) lines[6] = " ";
    }
    DropFileResult r = ParseDoor32(Join(lines, "\r\n"));
    EXPECT_FALSE(r.drop);
    EXPECT_NE(r.error.find(c.expect), std::string::npos) << r.error;
    EXPECT_EQ(r.error.find('\n'), std::string::npos);
    // The input has CR LF ends, so a CR left on a quoted value would show up here.
    EXPECT_EQ(r.error.find('\r'), std::string::npos);
  }
  // Empty text counts as no lines at all, not as one empty line.
  EXPECT_NE(ParseDoor32("").error.find("has 0 lines"), std::string::npos);
}
