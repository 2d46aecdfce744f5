// The web page parses cleanly in libxml2's HTML parser and shows hostile
// texts as text, never as markup.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "support/temp_dir.h"
#include "unit/door/list_records.h"
#include "unit/door/record_helpers.h"
#include "unit/listtool/run_tool.h"

namespace dialdex::listtool {
namespace {

using list::BbsRecord;
using door::testing::Named;
using test_support::TempDir;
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

// A list with texts that would be markup if they were not escaped, and its page.
class HtmlPage : public ::testing::Test {
 protected:
  void SetUp() override {
    list::BbsRecord hostile = Named("<SCRIPT>ALERT(1)</SCRIPT>", "(555)&AMP;");
    hostile.comment1.Assign("\"><IMG SRC=X ONERROR=ALERT(1)> & '--");
    hostile.sysop.Assign("\xB0 O'NEIL");
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                             door::testing::Bytes({Named("ZED", "1"), hostile, Named("ALPHA", "2")}));
    const auto run = RunTool({"export", "--format", "html", "--board-name", board, dir.Prefix()});
    ASSERT_EQ(run.code, 0) << run.err;
    door::testing::WriteFile(page, run.out);
  }

  TempDir dir;
  const std::string board = "<script>alert(\"x\")</script> & 'q'";
  const std::string page = dir.Prefix() + "list.html";
};

TEST_F(HtmlPage, ParsesWithoutErrorsAndShowsHostileTextsAsText) {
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

// The page in a real browser engine: what its DOM holds after loading, with
// any script that got through run.
TEST_F(HtmlPage, ABrowserShowsHostileTextsAsText) {
  if (Shell("command -v chromium").empty()) GTEST_SKIP() << "chromium is not installed";
  // As root (CI) the browser runs only without its sandbox.
  const std::string dom = Shell("chromium --headless --no-sandbox --disable-gpu --user-data-dir=" + dir.Prefix() +
                                "profile --dump-dom file://" + page + " 2>/dev/null");
  ASSERT_NE(dom.find("</html>"), std::string::npos) << dom;
  std::string lower = dom;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(lower.find("<script"), std::string::npos);
  EXPECT_EQ(lower.find("<img"), std::string::npos);
  EXPECT_NE(dom.find("<h1>&lt;script&gt;alert(\"x\")&lt;/script&gt; &amp; 'q' BBS</h1>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<td>\"&gt;&lt;IMG SRC=X ONERROR=ALERT(1)&gt; &amp; '--</td>"), std::string::npos) << dom;
}

}  // namespace
}  // namespace dialdex::listtool
