#include "platform/pc/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/pc/bounded_read.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

using dialdex::platform::WriteAll;
using dialdex::test_support::TempDir;
using dialdex::test_support::WaitStatusUnderFileSizeLimit;

std::string Get(const std::string& path) { return dialdex::platform::ReadBoundedFile(path, 65536).bytes; }

// The file size limit takes the first write short: the rest goes out from
// where it stopped, and the refusal of the next write is the answer.
TEST(WriteAllTest, CarriesOnAfterAShortWriteAndAnswersTheRefusal) {
  TempDir dir;
  const std::string path = dir / "out";
  std::string bytes(8192, ' ');
  for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>('a' + k % 26);
  const int status = WaitStatusUnderFileSizeLimit(4096, [&] {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    return fd < 0 ? 255 : WriteAll(fd, bytes);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), EFBIG);
  EXPECT_EQ(Get(path), bytes.substr(0, 4096));

  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(WriteAll(fd, bytes.substr(4096)), 0);
  ::close(fd);
  EXPECT_EQ(Get(path), bytes);
}

}  // namespace
