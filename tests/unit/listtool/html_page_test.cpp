// The web page parses cleanly in libxml2's HTML parser and shows hostile
// texts as text, never as markup.
#include <gtest/gtest.h>

#include <cstdio>

#include "unit/door/door_fixture.h"
#include "unit/door/record_helpers.h"
#include "unit/listcmd/list_records.h"
#include "unit/listtool/run_tool.h"

namespace dialdex::listtool {
namespace {

using door::BbsRecord;
using door::testing::Named;
using door::testing::TempDir;
using testing::RunTool;

// Everything the command prints, stderr included.
std::string Shell(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen((command + " 2>&1").c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

std::string XPath(const std::string& file, const std::string& expr) {
  std::string value = Shell("xmllint --html --xpath '" + expr + "' " + file);
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

TEST(HtmlPage, ParsesWithoutErrorsAndShowsHostileTextsAsText) {
  TempDir dir;
  BbsRecord hostile = Named("<SCRIPT>ALERT(1)</SCRIPT>", "(555)&AMP;");
  hostile.comment1.Assign("\"><IMG SRC=X ONERROR=ALERT(1)> & '--");
  hostile.sysop.Assign("\xB0 O'NEIL");
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                           door::testing::Bytes({Named("ZED", "1"), hostile, Named("ALPHA", "2")}));
  const std::string board = "<script>alert(\"x\")</script> & 'q'";
  const auto run = RunTool({"export", "--format", "html", "--board-name", board, dir.Prefix()});
  ASSERT_EQ(run.code, 0) << run.err;
  const std::string page = dir.Prefix() + "list.html";
  door::testing::WriteFile(page, run.out);

  EXPECT_EQ(Shell("xmllint --html --noout " + page), "");
  EXPECT_EQ(XPath(page, "count(//script|//img|//@onerror)"), "0");
  EXPECT_EQ(XPath(page, "string(//h1)"), board + " BBS");
  // In the door's order, by name: "<" sorts before letters.
  EXPECT_EQ(XPath(page, "string(//tbody/tr[1]/td[2])"), "<SCRIPT>ALERT(1)</SCRIPT>");
  EXPECT_EQ(XPath(page, "string(//tbody/tr[1]/td[3])"), "(555)&AMP;");
  EXPECT_EQ(XPath(page, "string(//tbody/tr[1]/td[6])"), "░ O'NEIL");
  EXPECT_EQ(XPath(page, "string(//tbody/tr[1]/td[12])"), "\"><IMG SRC=X ONERROR=ALERT(1)> & '--");
  EXPECT_EQ(XPath(page, "string(//tbody/tr[2]/td[2])"), "ALPHA");
  EXPECT_EQ(XPath(page, "string(//tbody/tr[3]/td[2])"), "ZED");
  // Self-contained: nothing to fetch.
  EXPECT_EQ(XPath(page, "count(//@src|//@href|//link)"), "0");
}

}  // namespace
}  // namespace dialdex::listtool
