// The exported web page in a real browser (Debian's headless chromium, driven
// over its DevTools pipe): at a phone's, a laptop's and a desktop's width
// nothing is wider than the window, every address is a link, hostile texts
// stay text, and the axe-core accessibility checker (from the npm registry,
// installed into the build directory when missing) finds nothing serious.
// The screenshots stay in the build directory's test-artifacts/web-page/.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/harness/multinode_support.h"
#include "list/bbs_record.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using Clock = std::chrono::steady_clock;

// The tests build a board directory full of awkward texts, export it to one HTML file with the
// dialdex-list program, and judge that file as a real browser lays it out. The fixture does the
// writing and exporting, then starts a browser process and opens a tab, so a test body only loads
// the page at a width and runs scripts in it. The browser class turns each command into a numbered
// message on a pipe and keeps whatever arrives in one queue, from which answers are picked by
// number and events by name. A tab must be open before a page can be loaded, and a page must be
// loaded before it is questioned or photographed.
const std::string kArtifacts = DIALDEX_BIN_DIR "/../test-artifacts";
constexpr auto kPatience = std::chrono::seconds(60);  // a cold browser on a busy machine

// Six bits per character are gathered, and a byte is taken off the top whenever eight are there.
// "TQ==" gives 19 and 16, so bits is 1232 with 12 bits held; shifted right by 4 that is 77, 'M',
// and the 4 left over are dropped.
std::string Base64Decode(const std::string& text) {
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    return c == '+' ? 62 : c == '/' ? 63 : -1;
  };
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char c : text) {
    const int v = value(c);
    // Padding and line breaks have no value and are passed over, so '=' needs no case of its own.
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// Chromium with its DevTools protocol on descriptors 3 (commands in) and 4
// (answers and events out), each message ended by a NUL.
class Browser {
 public:
  explicit Browser(const std::string& profile) {
    int in[2], out[2];
    // Close-on-exec keeps the test's own pipe ends out of the browser; only the copies that dup2
    // makes on 3 and 4 survive the exec. On failure pid_ stays -1, so the destructor has no
    // process to end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> args = {"chromium", "--headless", "--remote-debugging-pipe", "--disable-gpu",
                                     "--no-first-run", "--no-default-browser-check", "--hide-scrollbars",
                                     "--user-data-dir=" + profile, "about:blank"};
    if (geteuid() == 0) args.insert(args.begin() + 1, "--no-sandbox");  // root has no sandbox to run in
    pid_ = ::fork();
    if (pid_ == 0) {
      // Above 4 first, so neither dup2 is onto itself (which would keep
      // close-on-exec) nor over the other.
      const int commands = ::fcntl(in[0], F_DUPFD_CLOEXEC, 10), answers = ::fcntl(out[1], F_DUPFD_CLOEXEC, 10);
      ::dup2(commands, 3);
      ::dup2(answers, 4);
      // The browser's own output goes to a file beside the profile directory, which SetUp prints
      // when no tab can be opened.
      const int quiet = ::open((profile + ".log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ::dup2(quiet, 1);
      ::dup2(quiet, 2);
      // execvp wants a null-terminated array of pointers. They point into the strings of args,
      // which must stay unchanged until the exec.
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    toBrowser_ = in[1];
    // The parent has closed its copy of the writing end, so Read sees end of file once the browser
    // is gone instead of waiting on a pipe the test itself holds open.
    fromBrowser_ = out[0];
  }
  ~Browser() {
    if (pid_ > 0) {
      // Sent to the browser rather than the tab, and not awaited. The loop below keeps reading
      // while it waits, so the browser cannot block on a full pipe; with 100 rounds of 50 ms it
      // lasts about five seconds at most when nothing arrives.
      Send("Browser.close", {}, false);
      // Bounded: a browser that does not go is ended.
      for (int i = 0; i < 100 && ::waitpid(pid_, nullptr, WNOHANG) == 0; ++i) (void)Read(50);
      // Zero means the child still runs. If the loop has already collected it, this call answers
      // -1, so no signal goes to a process number that is no longer ours.
      if (::waitpid(pid_, nullptr, WNOHANG) == 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
      }
    }
    if (toBrowser_ >= 0) ::close(toBrowser_);
    if (fromBrowser_ >= 0) ::close(fromBrowser_);
  }
  Browser(const Browser&) = delete;
  Browser& operator=(const Browser&) = delete;

  // Opens a tab and speaks to it from then on.
  bool OpenTab(std::string* why) {
    const Json target = Call("Target.createTarget", {{"url", "about:blank"}}, false);
    if (!target.contains("targetId")) return *why = "no tab: " + target.dump(), false;
    // With "flatten" the tab's messages travel on the same pipe as plain messages marked with a
    // sessionId, not wrapped inside browser events, so one reader serves both.
    const Json attached =
        Call("Target.attachToTarget", {{"targetId", target["targetId"]}, {"flatten", true}}, false);
    if (!attached.contains("sessionId")) return *why = "no session: " + attached.dump(), false;
    // From here Send addresses commands to the tab unless told otherwise.
    session_ = attached["sessionId"];
    // Page events are reported only after this; without it WaitEvent would never see the load
    // event that Open waits for.
    Call("Page.enable", {});
    return true;
  }

  // The command's result; {"error": ...} when it failed or no answer came.
  Json Call(const std::string& method, const Json& params, bool inTab = true) {
    // The answer is found by its number. Events and other answers met on the way stay in
    // messages_, so a load event that arrives before the answer to the navigation is still there
    // for WaitEvent.
    const int id = Send(method, params, inTab);
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (it->value("id", -1) != id) continue;
        // The result is copied out before the erase, which destroys the message and invalidates
        // the iterator.
        Json answer = it->contains("result") ? (*it)["result"] : Json{{"error", *it}};
        messages_.erase(it);
        return answer;
      }
      if (!Read(1000)) break;
    }
    return {{"error", "no answer to " + method}};
  }

  // Takes the oldest queued event of that name, even one that arrived during an earlier Call, and
  // removes it so that it cannot satisfy a later wait.
  bool WaitEvent(const std::string& method) {
    const auto deadline = Clock::now() + kPatience;
    while (Clock::now() < deadline) {
      for (auto it = messages_.begin(); it != messages_.end(); ++it) {
        if (it->value("method", "") != method) continue;
        messages_.erase(it);
        return true;
      }
      if (!Read(1000)) break;
    }
    return false;
  }

  // A script's value in the page (the DevTools' own evaluation, which the
  // page's policy does not stop).
  Json Evaluate(const std::string& expression, bool awaitPromise = false) {
    // "returnByValue" brings objects back as JSON instead of a handle to something in the page;
    // "awaitPromise" waits for a promise and gives what it resolves to.
    const Json r = Call("Runtime.evaluate",
                        {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", awaitPromise}});
    // A script that threw and a command that failed both come back as an object with "error". A
    // script whose value is undefined gives null.
    if (r.contains("exceptionDetails") || !r.contains("result")) return {{"error", r}};
    return r["result"].value("value", Json());
  }

  bool Open(const std::string& url) {
    const Json r = Call("Page.navigate", {{"url", url}});
    // A failed load is reported as errorText inside an otherwise good answer. The wait comes last,
    // so a refused navigation fails at once instead of using up the full patience.
    return !r.contains("error") && !r.contains("errorText") && WaitEvent("Page.loadEventFired");
  }

 private:
  int Send(const std::string& method, const Json& params, bool inTab) {
    // An empty {} from a caller arrives as JSON null, while the protocol expects an object, so it
    // is replaced. Numbers start at 1 and are not reused, which Call depends on.
    Json message = {{"id", ++lastId_}, {"method", method}, {"params", params.is_null() ? Json::object() : params}};
    if (inTab && !session_.empty()) message["sessionId"] = session_;
    // The JSON writer escapes control characters, so a NUL inside a string cannot end the message
    // early.
    std::string bytes = message.dump();
    bytes += '\0';
    // A pipe may take only part of a long message, such as the whole axe-core script, so writing
    // goes on from where it stopped.
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::write(toBrowser_, bytes.data() + sent, bytes.size() - sent);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    return lastId_;
  }
  // Waits up to `ms` for more; false when the browser has gone.
  bool Read(int ms) {
    pollfd p{fromBrowser_, POLLIN, 0};
    // A timeout counts as true: nothing came, but the browser may still be there, and the callers
    // watch their own deadlines.
    if (::poll(&p, 1, ms) <= 0) return true;
    char chunk[65536];
    const ssize_t n = ::read(fromBrowser_, chunk, sizeof chunk);
    if (n <= 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(n));
    // One read may bring several messages or a piece of one. From {"id":1}, a NUL and {"me, the
    // first is queued and {"me stays in buffer_ until its end arrives.
    for (std::size_t end; (end = buffer_.find('\0')) != std::string::npos;) {
      // Parsing without exceptions: text that is no JSON becomes a discarded value instead of
      // ending the test here.
      messages_.push_back(Json::parse(buffer_.substr(0, end), nullptr, false));
      buffer_.erase(0, end + 1);
    }
    return true;
  }

  pid_t pid_ = -1;
  int toBrowser_ = -1, fromBrowser_ = -1;
  int lastId_ = 0;
  std::string session_, buffer_;
  std::deque<Json> messages_;
};

bool HaveChromium() { return std::system("command -v chromium >/dev/null 2>&1") == 0; }

// axe-core's script, installed from the npm registry into the build
// directory the first time (under a lock: the tests of this file run at
// once); empty, with the reason, when it cannot be had.
std::string AxeScript(std::string* why) {
  const std::string dir = kArtifacts + "/axe";
  const std::string script = dir + "/node_modules/axe-core/axe.min.js";
  fs::create_directories(dir);
  const int lock = ::open((dir + "/.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ::flock(lock, LOCK_EX);
  // Looked for only once the lock is held, so a test that waited while another installed finds the
  // script and does not install it again.
  if (!fs::exists(script)) {
    const std::string install = "cd '" + dir + "' && timeout 180 npm install --no-audit --no-fund --no-save --fetch-retries=1 "
                                "--fetch-timeout=30000 --loglevel=error axe-core >npm.log 2>&1";
    if (std::system("command -v npm >/dev/null 2>&1") != 0) *why = "npm is not installed";
    else if (std::system(install.c_str()) != 0) *why = "npm could not install axe-core (see " + dir + "/npm.log)";
  }
  ::close(lock);
  std::ifstream in(script);
  // A reason already given by the npm steps is kept; the missing file is named only when there is
  // none.
  if (!in) return why->empty() ? (*why = "no " + script, "") : "";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A board's worth of hostile and awkward texts: markup in names and
// comments, the longest words the fields hold, every kind of address.
class WebPage : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed";
    std::vector<list::BbsRecord> boards;
    std::string adr, rch, his;
    const std::time_t now = std::time(nullptr);
    char stamp[32], day[16];
    std::tm t{};
    gmtime_r(&now, &t);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &t);
    std::strftime(day, sizeof day, "%Y-%m-%d", &t);
    const char* schemes[] = {"telnet://bbs%d.example.org:2323", "ssh://[2001:db8::%d]:2022", "rlogin://10.0.0.%d"};
    // Of the 24 boards, the 6 whose number divides by 4 have no address, leaving 18. Numbers 7, 14
    // and 21 have an address but no probe; of the other 15, the five divisible by 3 are down and
    // ten are up.
    for (int i = 1; i <= 24; ++i) {
      // The first name would be a script element if it were not escaped, since HTML ignores the
      // case of tag names. The second is one unbroken word of a wide letter, to strain the layout.
      std::string name = i == 1   ? "<SCRIPT>ALERT(1)</SCRIPT>"
                         : i == 2 ? std::string(25, 'W')
                                  : "BOARD " + Num(i, 2) + (i % 5 == 0 ? " & \"CO\"" : "");
      list::BbsRecord r = MakeBoard(name, "(555)" + Num(i, 3) + "-0000");
      r.comment1.Assign(i == 1 ? "\"><IMG SRC=X ONERROR=ALERT(1)>" : std::string(65, 'M'));
      r.comment2.Assign("OPEN 24 HOURS, 300-33600 BAUD");
      r.sysop.Assign("SYSOP " + Num(i, 2));
      r.software.Assign("SEARCHLIGHT");
      r.location.Assign("SOMEWHERE, ST");
      boards.push_back(r);
      if (i % 4 == 0) continue;  // dial-up only
      char address[64];
      std::snprintf(address, sizeof address, schemes[i % 3], i);
      adr += name + "\t" + address + "\r\n";
      ++addressed_;
      if (i % 7 == 0) continue;  // not yet probed
      const bool up = i % 3 != 0;
      // A board that is up has the time in the third field and "-" in the fourth; one that is down
      // has them the other way round.
      rch += name + "\t" + stamp + "\t" + (up ? stamp : "-") + "\t" + (up ? "-" : stamp) + "\t" + (up ? "0" : "2") +
             "\t\r\n";
      his += name + "\t2026-01-01\t" + day + "\t" + (up ? "UUDUUUUUUU" : "UUUDDD") + "\r\n";
    }
    WriteFile(dir_ / "DIALDEX.DAT", ListBytes(boards));
    WriteFile(dir_ / "DIALDEX.ADR", adr);
    WriteFile(dir_ / "DIALDEX.RCH", rch);
    WriteFile(dir_ / "DIALDEX.HIS", his);
    WriteFile(dir_ / "dialdex-session.cfg", "board_name = " + boardName_ + "\n");
    // Made from elsewhere, as a timer would: the name from the board's settings.
    const std::string command = "cd '" + elsewhere_.Path() + "' && SLBBS= '" DIALDEX_BIN_DIR "/dialdex-list' export "
                                "--format html '" + dir_.Prefix() + "' >'" + page_ + "' 2>'" + page_ + ".err'";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(page_ + ".err");
    browser_ = std::make_unique<Browser>(profile_.Path());
    std::string why;
    ASSERT_TRUE(browser_->OpenTab(&why)) << why << "\n" << ReadFile(profile_.Path() + ".log");
  }

  bool ShowAt(int width) {
    // Set before the page is loaded, so that it is laid out at this width from the start. Only the
    // 360 width is shown as a mobile device.
    browser_->Call("Emulation.setDeviceMetricsOverride",
                   {{"width", width}, {"height", 900}, {"deviceScaleFactor", 1}, {"mobile", width < 600}});
    return browser_->Open("file://" + page_);
  }

  void Screenshot(int width) {
    const Json metrics = browser_->Call("Page.getLayoutMetrics", {});
    // The picture covers the whole page, not just the 900-pixel window, but is cut at 16000
    // pixels.
    const double height = std::min(16000.0, metrics["cssContentSize"].value("height", 900.0));
    const Json shot = browser_->Call(
        "Page.captureScreenshot",
        {{"format", "png"},
         {"captureBeyondViewport", true},
         {"clip", {{"x", 0}, {"y", 0}, {"width", width}, {"height", height}, {"scale", 1}}}});
    // A fatal check here leaves only this helper, so the caller wraps it in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    ASSERT_TRUE(shot.contains("data")) << shot.dump().substr(0, 400);
    fs::create_directories(kArtifacts + "/web-page");
    std::ofstream(kArtifacts + "/web-page/list-" + std::to_string(width) + ".png", std::ios::binary)
        << Base64Decode(shot["data"]);
  }

  const std::string boardName_ = "<script>alert(1)</script> & \"Q\"";
  test_support::TempDir dir_ = test_support::TempDir("web");
  test_support::TempDir elsewhere_ = test_support::TempDir("web-cwd");
  test_support::TempDir profile_ = test_support::TempDir("web-profile");
  // Built from elsewhere_, so it must be declared after it.
  const std::string page_ = elsewhere_ / "list.html";
  int addressed_ = 0;
  // Declared last and so destroyed first: the browser is ended while the object for its profile
  // directory still exists.
  std::unique_ptr<Browser> browser_;
};

TEST_F(WebPage, FitsEveryWidthLinksEveryAddressAndKeepsHostileTextsAsText) {
  for (int width : {360, 1280, 1920}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(ShowAt(width));
    // Half a pixel is allowed for fractional layout. Columns are counted as the distinct left
    // edges of the boards, so boards stacked in a single column give 1.
    const Json fit = browser_->Evaluate(R"((() => {
      const wide = [...document.querySelectorAll('body *')].filter(e => {
        const r = e.getBoundingClientRect();
        return r.width > 0 && r.right > innerWidth + 0.5;
      }).map(e => e.tagName + '.' + e.className);
      const lefts = new Set([...document.querySelectorAll('li.board')].map(e => Math.round(e.getBoundingClientRect().left)));
      return {scroll: document.documentElement.scrollWidth, inner: innerWidth, wide, columns: lefts.size};
    })())");
    ASSERT_TRUE(fit.contains("scroll")) << fit.dump();
    EXPECT_LE(fit["scroll"].get<int>(), fit["inner"].get<int>()) << fit.dump();
    EXPECT_TRUE(fit["wide"].empty()) << fit.dump();
    if (width == 360) {
      EXPECT_EQ(fit["columns"], 1) << fit.dump();
    } else if (width == 1920) {
      EXPECT_GE(fit["columns"].get<int>(), 4) << fit.dump();
    }

    // All three counts must equal the 18 addresses written: each is shown, each is a link whose
    // target is exactly its visible text, and the page holds no other link.
    const Json links = browser_->Evaluate(R"((() => {
      const shown = [...document.querySelectorAll('p.address')];
      const linked = shown.filter(p => {
        const a = p.querySelector('a[href]');
        return a && /^(telnet|ssh|rlogin):\/\//.test(a.getAttribute('href')) && a.getAttribute('href') === a.textContent;
      });
      return {shown: shown.length, linked: linked.length, all: document.querySelectorAll('a[href]').length};
    })())");
    EXPECT_EQ(links["shown"], addressed_) << links.dump();
    EXPECT_EQ(links["linked"], addressed_) << links.dump();
    EXPECT_EQ(links["all"], addressed_) << links.dump();

    // The count covers live elements and attributes, so markup that is merely shown as text adds
    // nothing to it.
    const Json texts = browser_->Evaluate(R"((() => ({
      markup: document.querySelectorAll('script, img, [onerror]').length,
      heading: document.querySelector('h1').textContent,
      title: document.title,
      first: document.querySelector('li.board h2').textContent,
      made: document.querySelector('footer').textContent.trim()
    }))())");
    EXPECT_EQ(texts["markup"], 0);
    // textContent has entities already decoded, so an exact match also rules out text escaped
    // twice, which would read as &lt; here.
    EXPECT_EQ(texts["heading"], boardName_ + " BBS");
    EXPECT_EQ(texts["title"], boardName_ + " BBS: BBS list");
    EXPECT_EQ(texts["first"], "<SCRIPT>ALERT(1)</SCRIPT>");
    EXPECT_EQ(texts["made"].get<std::string>().rfind("Made ", 0), 0u) << texts.dump();
    ASSERT_NO_FATAL_FAILURE(Screenshot(width));
  }
}

TEST_F(WebPage, TheAccessibilityCheckerFindsNothingSerious) {
  std::string why;
  const std::string axe = AxeScript(&why);
  if (axe.empty()) GTEST_SKIP() << "no axe-core: " << why;
  for (int width : {360, 1280}) {
    SCOPED_TRACE(width);
    ASSERT_TRUE(ShowAt(width));
    // Loaded again for each width, because a navigation discards the page's globals. The added
    // "true" makes the script's value a plain one to return, and the line break keeps a closing
    // line comment from swallowing it.
    ASSERT_FALSE(browser_->Evaluate(axe + "\n;true").contains("error")) << "axe-core did not load";
    const Json found = browser_->Evaluate(R"(axe.run(document, {resultTypes: ['violations']}).then(r => ({
      serious: r.violations.filter(v => v.impact === 'serious' || v.impact === 'critical')
                           .map(v => v.id + ': ' + v.help + ' (' + v.nodes.length + ')'),
      all: r.violations.map(v => v.id + ' ' + v.impact),
      passed: r.passes.length
    })))",
                                          true);
    ASSERT_TRUE(found.contains("serious")) << found.dump().substr(0, 2000);
    EXPECT_TRUE(found["serious"].empty()) << found.dump(1);
    // A checker that looked at an empty page would report no violations either, so some passed
    // rules are required as well.
    EXPECT_GE(found["passed"].get<int>(), 10) << "the checker checked next to nothing: " << found.dump();
    // Milder findings do not fail the test; they are only kept in its report.
    RecordProperty("axe_violations_at_" + std::to_string(width), found["all"].dump());
  }
}

}  // namespace
}  // namespace dialdex::e2e
