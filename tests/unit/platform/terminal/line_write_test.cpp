/*
 * Writes through one end of a local stream socket pair while the other end reads late or is
 * closed, and checks what WriteToLine returns: 0, ETIMEDOUT or EPIPE. Reading starts only after a
 * pause, so the large write has to wait for room.
 */
#include "platform/terminal/line_write.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

using namespace dialdex::platform;

namespace {

// A reader that takes nothing for `idle`, then everything until the end.
std::string ReadAfter(int fd, std::chrono::milliseconds idle) {
  std::this_thread::sleep_for(idle);
  std::string got;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<std::size_t>(n));
  return got;
}

TEST(LineWrite, EveryByteArrivesOrTheBoundEndsTheWrite) {
  const std::string bytes(1 << 20, 'x');  // far more than the socket holds
  struct Case {
    const char* what;
    std::chrono::milliseconds bound, idle;
    int result;
  } cases[] = {
      {"no bound: waits out a reader that pauses", kNoStallBound, std::chrono::milliseconds(300), 0},
      {"a pause shorter than the bound", std::chrono::milliseconds(2000), std::chrono::milliseconds(300), 0},
      {"a pause past the bound", std::chrono::milliseconds(200), std::chrono::milliseconds(1500), ETIMEDOUT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    std::string got;
    // The reader needs its own thread, because the write below cannot finish until someone empties
    // the socket.
    std::thread reader([&] { got = ReadAfter(pair[1], c.idle); });
    EXPECT_EQ(WriteToLine(pair[0], bytes, c.bound), c.result);
    ::close(pair[0]);
    // ReadAfter returns only at end of stream, so the writing end must be closed before this join
    // or it would hang.
    reader.join();
    ::close(pair[1]);
    // After a timeout only part of the bytes may have arrived, so the content is compared on
    // success alone.
    if (c.result == 0) {
      EXPECT_EQ(got, bytes);
    }
  }
}

TEST(LineWrite, APeerThatHasGoneEndsTheWriteWithItsError) {
  int pair[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  ::close(pair[1]);
  EXPECT_EQ(WriteToLine(pair[0], "hello", kNoStallBound), EPIPE);  // and no SIGPIPE ends the test
  ::close(pair[0]);
}

}  // namespace
