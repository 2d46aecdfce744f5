#pragma once
// Runs a built program under an 80x25 pty and keeps a live picture of its
// screen (libvterm), so end-to-end tests can type keys and read cells back.
#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dialdex::e2e {

struct LaunchOptions {
  std::string program;                 // e.g. DIALDEX_BIN_DIR "/dialdex"
  std::vector<std::string> args;
  std::string cwd;                     // working directory of the child
  // Added to or overriding the inherited environment. Defaults set first:
  // DIALDEX_CHARSET=utf8, TERM=xterm, LANG=C.UTF-8, DIALDEX_CLEAN_LINE=yes.
  std::vector<std::pair<std::string, std::string>> env;
  // What a BBS host's stdio door does on the way to the caller: every LF the
  // program sends reaches the screen as CR LF (Output() keeps the bytes as
  // sent).
  bool crBeforeEveryLf = false;
};

// text: UTF-8 glyph (a blank for an empty cell); fg PC 0-15, bg PC 0-7.
struct ScreenCell {
  std::string text;
  int fg;
  int bg;
  bool blink;
};

class PtySession {
 public:
  explicit PtySession(const LaunchOptions& options);
  ~PtySession();  // kills the child if still running, and reaps it
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  void Send(std::string_view bytes);  // e.g. "\r", "\x1b[D" (Left), "q"

  // Each waits until the screen shows what is asked, re-checking after every
  // read from the program; false on time-out or when the program has gone
  // and the screen does not show it.
  bool WaitForText(std::string_view utf8, int timeoutMs = 10000);
  bool WaitForRow(int row, std::string_view utf8, int timeoutMs = 10000);
  bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

  std::string RowText(int row);  // 80 glyphs as UTF-8 (blank cells as spaces)
  ScreenCell Cell(int column, int row);  // 1-based
  int CursorColumn();                    // 1-based
  int CursorRow();                       // 1-based
  std::string Dump();                    // whole screen, for failure messages

  // Exit code; -1 on time-out; 128+signal if the child was killed.
  int WaitExit(int timeoutMs = 10000);
  void HangUp();  // close the master side (the caller hangs up)
  pid_t Pid() const;
  std::string Output() const;  // every byte received so far

  // Reads whatever the program has sent within timeoutMs (0: only what is
  // already there). Returns false once the program's side is closed.
  bool Pump(int timeoutMs);
  bool Exited() const { return reaped_; }

 private:
  void Feed(const char* bytes, size_t n);
  bool ReapIfExited();

  struct Vt;
  Vt* vt_ = nullptr;
  int master_ = -1;
  int pidfd_ = -1;
  pid_t pid_ = -1;
  bool reaped_ = false;
  bool eof_ = false;
  bool crBeforeEveryLf_ = false;
  int status_ = 0;
  std::string output_;
};

std::string Cp437ToUtf8(std::string_view cp437);  // to compare with RowText
void WriteFile(const std::string& path, std::string_view bytes);
std::string ReadFile(const std::string& path);
// The lines of `text` (a log) that hold `part`, in order, without their LF.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part);
// The dialdex-session.cfg line that has the launcher run the tests' own door,
// whose limits' minute lasts minuteMs (a script in dir that starts it, with
// `doorVariables`, NAME=value words, in the door's environment too).
std::string TestClockDoorSetting(const std::string& dir, long minuteMs, const std::string& doorVariables = "");

}  // namespace dialdex::e2e
