#include "platform/pc/sysop_log.h"

#include "platform/pc/pc_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace dialdex::platform {
namespace {

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

// A line end or a control byte inside an event would forge or break a line;
// the 8-bit controls (CSI 0x9B, NEL 0x85) act on a terminal showing the log
// as the 7-bit ones do.
bool IsControl(unsigned char b) { return b < 0x20 || b == 0x7F || (b >= 0x80 && b <= 0x9F); }

std::string OneLine(std::string_view event) {
  std::string out;
  out.reserve(event.size());
  for (char c : event) out.push_back(IsControl(static_cast<unsigned char>(c)) ? ' ' : c);
  return out;
}

// The log is appended to only when its name is the one regular file it seems:
// a FIFO would hold the program, and a second link would be another file of
// the sysop's that another account chose.
bool IsPlainLog(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) return false;
  return ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0;
}

}  // namespace

std::string SysopLogLine(std::string_view event) {
  const std::string& node = InstalledPcSettings().node;
  std::string line = Timestamp();
  line += " node ";
  line += !node.empty() ? node : "-";
  line += ' ';
  line += program_invocation_short_name;
  line += ": ";
  line += OneLine(event);
  return line;
}

std::string SysopLogFile() { return InstalledPcSettings().logFile; }

void LogEvent(std::string_view event) {
  const std::string file = SysopLogFile();
  if (file.empty()) return;
  int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0640);
  if (fd < 0) return;
  if (!IsPlainLog(fd)) {
    ::close(fd);
    return;
  }
  std::string line = SysopLogLine(event) + "\n";
  // One write: O_APPEND makes it land whole at the end, whatever other nodes do.
  ssize_t n;
  do {
    n = ::write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  ::close(fd);
}

}  // namespace dialdex::platform
