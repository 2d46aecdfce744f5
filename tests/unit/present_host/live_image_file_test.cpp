// The live image file: each picture whole at the name, a reader's picture
// never rewritten under it, and nothing but the last picture left behind.
#include "present_host/live_image_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"
#include "support/temp_dir.h"

namespace dialdex::present_host {
namespace {

std::string Read(const std::string& path) { return test_support::FileBytes(path); }

std::string ReadFd(int fd) {
  std::string out(4000, '\0');
  const ssize_t n = ::pread(fd, out.data(), out.size(), 0);
  out.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return out;
}

ino_t Inode(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::string Picture(char c) { return std::string(4000, c); }

TEST(LiveImageFile, TwoFilesTakeTurnsAndAReadersPictureIsNeverRewritten) {
  test_support::TempDir dir("live");
  const std::string path = dir / "NODE1.SCR";
  {
    LiveImageFile file(path);
    ASSERT_TRUE(file.Replace(Picture('a')));
    const ino_t first = Inode(path);
    ASSERT_TRUE(file.Replace(Picture('b')));
    const ino_t second = Inode(path);
    ASSERT_TRUE(file.Replace(Picture('c')));
    EXPECT_EQ(Read(path), Picture('c'));
    EXPECT_EQ(Inode(path), first) << "the spare is written again in place when nobody holds it";
    ASSERT_TRUE(file.Replace(Picture('d')));
    EXPECT_EQ(Inode(path), second);

    // A reader opened the picture just before the next swap, another mapped
    // one: neither may see its picture change.
    const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(file.Replace(Picture('e')));
    ASSERT_TRUE(file.Replace(Picture('f')));
    EXPECT_EQ(ReadFd(reader), Picture('d')) << "the reader's picture stays whole";
    EXPECT_EQ(Read(path), Picture('f'));

    const int mapper = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    void* map = ::mmap(nullptr, 4000, PROT_READ, MAP_SHARED, mapper, 0);
    ASSERT_NE(map, MAP_FAILED);
    ::close(mapper);
    ASSERT_TRUE(file.Replace(Picture('g')));
    ASSERT_TRUE(file.Replace(Picture('h')));
    EXPECT_EQ(std::string(static_cast<const char*>(map), 4000), Picture('f')) << "nor the mapped one";
    EXPECT_EQ(Read(path), Picture('h'));
    ::munmap(map, 4000);
    ::close(reader);

    // The sysop removed the file: the next picture is written all the same.
    std::filesystem::remove(path);
    ASSERT_TRUE(file.Replace(Picture('i')));
    ASSERT_TRUE(file.Replace(Picture('j')));
    EXPECT_EQ(Read(path), Picture('j'));
  }
  EXPECT_EQ(Read(path), Picture('j')) << "the last picture stays";
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    EXPECT_EQ(entry.path().filename(), "NODE1.SCR") << "no spare left behind";
}

// Someone opening whatever is in the directory (a backup, a sysop's tool)
// may open the spare while it is written again: the opener waits for the
// write, the session it breaks in on lives on (the lease's break is told by
// a signal that must not end it), and the name shows whole pictures.
TEST(LiveImageFile, AnOpenerOfTheSpareOnlyWaitsAndTheNameShowsWholePictures) {
  test_support::TempDir dir("live");
  const std::string path = dir / "NODE1.SCR";
  LiveImageFile file(path);
  std::atomic<bool> done{false};
  std::atomic<int> opened{0}, torn{0};
  std::thread opener([&] {
    while (!done) {
      for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        const int fd = ::open(entry.path().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        ++opened;
        const std::string got = ReadFd(fd);
        if (entry.path() == path && (got.empty() || std::count(got.begin(), got.end(), got[0]) != 4000)) ++torn;
        ::close(fd);
      }
    }
  });
  for (int i = 0; i < 3000; ++i) ASSERT_TRUE(file.Replace(Picture(static_cast<char>('a' + i % 26))));
  done = true;
  opener.join();
  EXPECT_GT(opened.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(Read(path), Picture(static_cast<char>('a' + 2999 % 26)));
}

// A directory reached through a link cannot be held open, and a name the
// sysop made a link is kept: both go the whole-file replace's way, each
// picture whole at the name and no temporary left beside it.
TEST(LiveImageFile, ADirectoryNotHeldAndASysopsLinkGoThroughTheWholeFileReplace) {
  test_support::TempDir dir("live");
  const std::string real = dir / "real";
  std::filesystem::create_directory(real);
  std::filesystem::create_directory_symlink(real, dir / "linked");
  {
    LiveImageFile file(dir / "linked/NODE1.SCR");
    ASSERT_TRUE(file.Replace(Picture('a')));
    ASSERT_TRUE(file.Replace(Picture('b')));
  }
  EXPECT_EQ(Read(real + "/NODE1.SCR"), Picture('b'));

  const std::string target = real + "/TARGET.SCR";
  std::ofstream(target) << "old";
  std::filesystem::create_symlink(target, real + "/NODE2.SCR");
  {
    LiveImageFile file(real + "/NODE2.SCR");
    ASSERT_TRUE(file.Replace(Picture('c')));
    ASSERT_TRUE(file.Replace(Picture('d')));
  }
  EXPECT_TRUE(std::filesystem::is_symlink(real + "/NODE2.SCR")) << "the sysop's link stays";
  EXPECT_EQ(Read(target), Picture('d'));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(real)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"NODE1.SCR", "NODE2.SCR", "TARGET.SCR"})) << "no temporary left";
}

}  // namespace
}  // namespace dialdex::present_host
