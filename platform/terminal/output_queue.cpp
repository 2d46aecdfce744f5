#include "platform/terminal/output_queue.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace dialdex::platform {
namespace {

// The slave sides of Unix 98 ptys have majors 136 to 143.
constexpr unsigned kPtySlaveMajor = 136, kPtySlaveMajors = 8;

}  // namespace

std::size_t QueuedOutputBytes(int fd) {
  // SIOCOUTQ is TIOCOUTQ: one request answers for sockets and terminals.
  int queued = 0;
  if (ioctl(fd, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return static_cast<std::size_t>(queued);
}

bool QueueTells(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return true;  // not known: asked, as before
  if (S_ISSOCK(st.st_mode)) return true;
  if (!S_ISCHR(st.st_mode) || isatty(fd) != 1) return false;
  const unsigned major = ::major(st.st_rdev);
  return major < kPtySlaveMajor || major >= kPtySlaveMajor + kPtySlaveMajors;
}

}  // namespace dialdex::platform
