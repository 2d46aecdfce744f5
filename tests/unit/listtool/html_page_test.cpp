// The web page parses cleanly in libxml2's HTML parser, shows hostile texts
// as text, never as markup, links each board's address and nothing else,
// and says what the probes found. The page in a real browser is the e2e
// web page test's.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <sstream>

#include "list/reachability.h"
#include "unit/listtool/list_tool_test.h"

namespace dialdex::listtool {
namespace {

using namespace testing;

// Everything the command prints, stderr included unless told.
std::string Shell(const std::string& command, bool withErrors = true) {
  std::string out;
  if (FILE* p = ::popen((command + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    ::pclose(p);
  }
  return out;
}

std::string XPath(const std::string& file, const std::string& expr) {
  std::string value = Shell("xmllint --html --xpath \"" + expr + "\" " + file, false);
  if (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

// libxml2's parser knows HTML 4 only: its complaint about each element HTML 5
// added (three lines: the message, the source line, the caret) is passed over.
std::string ParseErrors(const std::string& file) {
  std::istringstream in(Shell("xmllint --html --noout " + file));
  std::string kept;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    bool html5 = false;
    for (const char* tag : {"header", "main", "footer", "details", "summary"})
      html5 = html5 || lines[i].find(std::string("Tag ") + tag + " invalid") != std::string::npos;
    if (html5) {
      i += 2;
      continue;
    }
    kept += lines[i] + "\n";
  }
  return kept;
}

// A list with texts that would be markup if they were not escaped, and its page.
class HtmlPage : public ::testing::Test {
 protected:
  void SetUp() override {
    BbsRecord hostile = Named("<SCRIPT>ALERT(1)</SCRIPT>", "(555)&AMP;");
    hostile.comment1.Assign("\"><IMG SRC=X ONERROR=ALERT(1)> & '--");
    hostile.sysop.Assign("\xB0 O'NEIL");
    hostile.hours.Assign("<B>24</B>");
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT",
                             door::testing::Bytes({Named("ZED", "1"), hostile, Named("ALPHA", "2")}));
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.ADR",
                             "ALPHA\ttelnet://alpha.example.org:2323\r\nZED\tssh://[2001:db8::5]\r\n");
    const std::string now = list::FormatUtc(std::time(nullptr));
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.RCH", "ALPHA\t" + now + "\t" + now + "\t-\t0\t\r\nZED\t" + now +
                                                               "\t-\t" + now + "\t2\t\r\n");
    door::testing::WriteFile(dir.Prefix() + "DIALDEX.HIS",
                             "ALPHA\t2026-01-02\t" + now.substr(0, 10) + "\tUUDU\r\nZED\t-\t" + now.substr(0, 10) + "\tDD\r\n");
    const auto run = RunTool({"export", "--format", "html", "--board-name", board, dir.Prefix()});
    ASSERT_EQ(run.code, 0) << run.err;
    door::testing::WriteFile(page, run.out);
  }
  std::string Card(int n, const std::string& rest) const {
    return XPath(page, "string((//li[@class='board'])[" + std::to_string(n) + "]" + rest + ")");
  }

  TempDir dir;
  const std::string board = "<script>alert('x')</script> & q";
  const std::string page = dir.Prefix() + "list.html";
};

TEST_F(HtmlPage, ParsesWithoutErrorsAndShowsHostileTextsAsText) {
  EXPECT_EQ(ParseErrors(page), "");
  EXPECT_EQ(XPath(page, "count(//script|//img|//@onerror|//b)"), "0");
  EXPECT_EQ(XPath(page, "string(//h1)"), board + " BBS");
  // In the door's order, by name: "<" sorts before letters.
  EXPECT_EQ(Card(1, "/h2"), "<SCRIPT>ALERT(1)</SCRIPT>");
  EXPECT_EQ(Card(1, "//dt[.='Phone']/following-sibling::dd[1]"), "(555)&AMP;");
  EXPECT_EQ(Card(1, "//dt[.='Sysop']/following-sibling::dd[1]"), "░ O'NEIL");
  EXPECT_EQ(Card(1, "//p[@class='comment']"), "\"><IMG SRC=X ONERROR=ALERT(1)> & '--");
  EXPECT_EQ(Card(1, "//details//dt[.='Hours']/following-sibling::dd[1]"), "<B>24</B>");
  EXPECT_EQ(Card(2, "/h2"), "ALPHA");
  EXPECT_EQ(Card(3, "/h2"), "ZED");
}

TEST_F(HtmlPage, LinksEveryAddressLoadsNothingAndSaysWhatTheProbesFound) {
  // Self-contained: nothing to fetch; the only links are the boards'.
  EXPECT_EQ(XPath(page, "count(//@src|//link|//@style)"), "0");
  EXPECT_EQ(XPath(page, "count(//@href)"), "2");
  EXPECT_EQ(Card(2, "//a/@href"), "telnet://alpha.example.org:2323");
  EXPECT_EQ(Card(3, "//a/@href"), "ssh://[2001:db8::5]");
  EXPECT_EQ(XPath(page, "string(//meta[@http-equiv='Content-Security-Policy']/@content)"),
            "default-src 'none'; style-src 'unsafe-inline'");
  EXPECT_EQ(XPath(page, "count(//meta[@name='viewport'])"), "1");

  const std::string today = list::FormatDate(std::time(nullptr));
  EXPECT_EQ(Card(1, "/p[contains(@class,'state')]"), "Dial-up no internet address");
  EXPECT_EQ(Card(2, "/p[contains(@class,'state')]"), "Up last seen " + today + "; Up 3 of the last 4 days");
  EXPECT_EQ(Card(3, "/p[contains(@class,'state')]"), "Down never seen up; Up 0 of the last 2 days");
  EXPECT_EQ(XPath(page, "string(//header/p)"), "3 boards on file, 2 on the internet, 1 up at the last check.");
  EXPECT_EQ(XPath(page, "string(//footer/p)").rfind("Made " + today + " ", 0), 0u) << XPath(page, "string(//footer)");
}

TEST(HtmlPageTitle, ABoardWithoutANameIsTitledAsAList) {
  TempDir dir;
  door::testing::WriteFile(dir.Prefix() + "DIALDEX.DAT", door::testing::Bytes({Named("A", "1")}));
  const auto run = RunTool({"export", "--format", "html", "--board-name", "", dir.Prefix()});
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("<title>BBS list</title>"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("<h1>BBS list</h1>"), std::string::npos);
}

}  // namespace
}  // namespace dialdex::listtool
