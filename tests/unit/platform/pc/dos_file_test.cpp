#include "platform/pc/dos_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_size_limit.h"
#include "support/temp_dir.h"
#include "support/program_settings.h"

using namespace dialdex::platform;
namespace fs = std::filesystem;

namespace {

using dialdex::test_support::TempDir;
using dialdex::test_support::WaitStatusUnderFileSizeLimit;

void Put(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Files of a directory, to see that nothing was left behind.
std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct DosFileTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    fs::create_directory(fs::path(dir.Path()) / "Lists");
    Put(dir / "Lists/dialdex.dat", "records");
    Put(dir / "Lists/BBSLIST.TXT", "text");
    setenv("DIALDEX_DRIVE_Q", dir.Path().c_str(), 1);
    dialdex::test_support::ReloadPcSettings();
    unsetenv("DIALDEX_DRIVE_R");
    dialdex::test_support::ReloadPcSettings();
  }
  void TearDown() override { unsetenv("DIALDEX_DRIVE_Q"); }
};

TEST_F(DosFileTest, NamesMapToHostPaths) {
  const std::string root = dir.Path();
  struct Case {
    std::string dosName;
    bool forCreate;
    int error;
    std::string hostPath;  // relative to the temp dir
  } cases[] = {
      {root + "\\LISTS\\DIALDEX.DAT", false, 0, "Lists/dialdex.dat"},
      {root + "/lists/Dialdex.Dat", false, 0, "Lists/dialdex.dat"},
      {"Q:\\LISTS\\DIALDEX.DAT", false, 0, "Lists/dialdex.dat"},
      {"q:/lists//bbslist.txt", false, 0, "Lists/BBSLIST.TXT"},
      {"Q:LISTS\\BBSLIST.TXT", false, 0, "Lists/BBSLIST.TXT"},  // no current directory per drive: the mapping
      {"Q:", false, 0, ""},
      {"Q:\\LISTS\\", false, 0, "Lists"},
      {"Q:\\LISTS\\NEW.TXT", false, 2, ""},
      {"Q:\\LISTS\\New.Txt", true, 0, "Lists/New.Txt"},  // a new file keeps its spelling
      {"Q:\\LISTS\\DIALDEX.DAT", true, 0, "Lists/dialdex.dat"},
      {"Q:\\NOWHERE\\DIALDEX.DAT", false, 3, ""},
      {"Q:\\NOWHERE\\DIALDEX.DAT", true, 3, ""},
      {"Q:\\LISTS\\DIALDEX.DAT\\X", true, 3, ""},  // a file used as a directory
      {"R:\\DIALDEX.DAT", false, 3, ""},           // no mapping for R
      // Prefixes are joined as they stand: no separator is added.
      {"Q:\\LISTS" + std::string("BBSLIST.TXT"), false, 2, ""},
      {"Q:\\LISTS" + std::string("BBSLIST.TXT"), true, 0, "LISTSBBSLIST.TXT"},
  };
  for (const Case& c : cases) {
    ResolvedName r = ResolveDosName(c.dosName, c.forCreate);
    EXPECT_EQ(r.error, c.error) << c.dosName;
    if (c.error == 0) {
      EXPECT_EQ(fs::weakly_canonical(r.hostPath), fs::weakly_canonical(fs::path(dir.Path()) / c.hostPath)) << c.dosName;
    }
  }
}

TEST_F(DosFileTest, ExactSpellingWinsOverOtherCases) {
  Put(dir / "Lists/Bbslist.txt", "other");
  // Both spellings exist: each name finds its own file, another spelling finds one of them.
  EXPECT_EQ(Get(ResolveDosName("Q:\\Lists\\Bbslist.txt").hostPath), "other");
  EXPECT_EQ(Get(ResolveDosName("Q:\\Lists\\BBSLIST.TXT").hostPath), "text");
  EXPECT_EQ(ResolveDosName("Q:\\Lists\\bbslist.TXT").error, 0);
}

// A directory the account may pass through but not list: a name in it in
// another spelling cannot be looked for, which is no missing name.
TEST_F(DosFileTest, OtherSpellingsInADirectoryThatCannotBeListedAreAccessDenied) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to look as another account";
  const passwd* nobody = getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  const uid_t uid = nobody->pw_uid;
  ASSERT_EQ(chmod(dir.Path().c_str(), 0711), 0);
  ASSERT_EQ(chmod((dir / "Lists").c_str(), 0711), 0);
  const struct {
    const char* dosName;
    int error;
  } cases[] = {
      {"Q:\\Lists\\dialdex.dat", 0},  // the exact spelling needs no listing
      {"Q:\\Lists\\DIALDEX.DAT", 5},
      {"Q:\\LISTS\\dialdex.dat", 5},
      {"Q:\\NOWHERE\\DIALDEX.DAT", 5},
  };
  for (const auto& c : cases) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(setuid(uid) == 0 ? ResolveDosName(c.dosName).error : 99);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.error) << c.dosName;
  }
}

TEST_F(DosFileTest, RelativeNamesStartInTheCurrentDirectory) {
  fs::path old = fs::current_path();
  fs::current_path(fs::path(dir.Path()) / "Lists");
  DosFile f;
  EXPECT_EQ(f.OpenRead("DIALDEX.DAT"), 0);
  EXPECT_EQ(f.OpenRead("..\\lists\\dialdex.dat"), 0);
  EXPECT_EQ(f.OpenRead(""), 2);
  fs::current_path(old);
}

TEST_F(DosFileTest, OpenCreateReadWriteSeek) {
  DosFile f;
  EXPECT_EQ(f.Open("Q:\\LISTS\\MISSING.DAT"), 2);
  EXPECT_FALSE(f.IsOpen());
  ASSERT_EQ(f.Open("Q:\\LISTS\\DIALDEX.DAT"), 0);
  EXPECT_EQ(f.Name(), "Q:\\LISTS\\DIALDEX.DAT");
  std::int64_t size = 0, pos = -1;
  EXPECT_EQ(f.Size(&size), 0);
  EXPECT_EQ(size, 7);
  char buf[16] = {};
  EXPECT_EQ(f.ReadExact(buf, 3), 0);
  EXPECT_EQ(std::string(buf, 3), "rec");
  EXPECT_EQ(f.Position(&pos), 0);
  EXPECT_EQ(pos, 3);
  EXPECT_EQ(f.ReadExact(buf, 10), 100);  // only four bytes were left
  std::size_t got = 99;
  EXPECT_EQ(f.Read(buf, 10, &got), 0);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(f.Seek(0), 0);
  EXPECT_EQ(f.Write("REC", 3), 0);
  EXPECT_EQ(f.Sync(), 0);
  EXPECT_EQ(f.Close(), 0);
  EXPECT_EQ(Get(dir / "Lists/dialdex.dat"), "RECords");
  // A closed handle answers "file not open".
  EXPECT_EQ(f.Write("x", 1), 103);
  EXPECT_EQ(f.Close(), 103);

  ASSERT_EQ(f.Create("Q:\\LISTS\\DIALDEX.DAT"), 0);  // truncates the existing file, keeps its name
  ASSERT_EQ(f.Close(), 0);
  EXPECT_EQ(Get(dir / "Lists/dialdex.dat"), "");
  ASSERT_EQ(f.Create("Q:\\LISTS\\Fresh.Dat"), 0);
  ASSERT_EQ(f.Close(), 0);
  EXPECT_TRUE(fs::exists(fs::path(dir.Path()) / "Lists/Fresh.Dat"));
  EXPECT_EQ(f.Create("Q:\\LISTS"), 5);  // a directory
}

TEST_F(DosFileTest, ReadOnlyFilesRefuseWritingEvenForTheSuperUser) {
  chmod((dir / "Lists/dialdex.dat").c_str(), 0444);
  DosFile f;
  EXPECT_EQ(f.Open("Q:\\LISTS\\DIALDEX.DAT"), 5);
  EXPECT_EQ(f.Create("Q:\\LISTS\\DIALDEX.DAT"), 5);
  EXPECT_EQ(ReplaceFile("Q:\\LISTS\\DIALDEX.DAT", "new"), 5);
  EXPECT_EQ(f.OpenRead("Q:\\LISTS\\DIALDEX.DAT"), 0);
  EXPECT_EQ(Get(dir / "Lists/dialdex.dat"), "records");
}

// The file size limit stands in for a full disk.
TEST_F(DosFileTest, WritesThatRunOutOfRoomAreShortWrites) {
  const int status = WaitStatusUnderFileSizeLimit(4096, [] {
    DosFile f;
    if (f.Open("Q:\\LISTS\\DIALDEX.DAT") != 0) return 1;
    return f.Write(std::string(8192, 'x').data(), 8192);
  });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
}

// Names planted in a list directory other accounts may write to: every way
// of opening refuses them with 5 and a reason (a FIFO without waiting on it)
// and leaves what they point at alone.
TEST_F(DosFileTest, PlantedNamesAreRefusedByEveryWrite) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link to another account";
  const std::string victim = dir / "victim";
  Put(victim, "private");
  const std::string name = dir / "Lists/DIALDEX.LCK";
  struct Plant {
    const char* what;
    std::function<void()> make;
  };
  const std::vector<Plant> plants = {
      {"another account's link", [&] {
         ASSERT_EQ(symlink(victim.c_str(), name.c_str()), 0);
         ASSERT_EQ(lchown(name.c_str(), 65534, 65534), 0);
       }},
      {"own link to a device", [&] { ASSERT_EQ(symlink("/dev/null", name.c_str()), 0); }},
      {"own dangling link", [&] { ASSERT_EQ(symlink((dir / "none").c_str(), name.c_str()), 0); }},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(name.c_str(), 0666), 0); }},
      {"directory", [&] { fs::create_directory(name); }},
  };
  struct Write {
    const char* what;
    std::function<DosResult()> run;
  };
  const std::vector<Write> writes = {
      {"OpenRead", [] { DosFile f; return f.OpenRead("Q:\\LISTS\\DIALDEX.LCK"); }},
      {"Open", [] { DosFile f; return f.Open("Q:\\LISTS\\DIALDEX.LCK"); }},
      {"Create", [] { DosFile f; return f.Create("Q:\\LISTS\\DIALDEX.LCK"); }},
      {"OpenOrCreate", [] { DosFile f; return f.OpenOrCreate("Q:\\LISTS\\DIALDEX.LCK", 0600); }},
      {"ReplaceFile", [] { return ReplaceFile("Q:\\LISTS\\DIALDEX.LCK", "new"); }},
  };
  for (const Plant& p : plants) {
    for (const Write& w : writes) {
      SCOPED_TRACE(std::string(w.what) + " over " + p.what);
      fs::remove_all(name);
      ASSERT_NO_FATAL_FAILURE(p.make());
      const DosResult e = w.run();
      EXPECT_EQ(e.Code(), 5);
      EXPECT_FALSE(e.Why().empty());
      EXPECT_EQ(Get(victim), "private");
      EXPECT_EQ(Listing(fs::path(dir.Path()) / "Lists"), (std::vector<std::string>{"BBSLIST.TXT", "DIALDEX.LCK", "dialdex.dat"}));
    }
  }
  EXPECT_EQ(Get("/dev/null"), "");
  fs::remove_all(name);
}

TEST_F(DosFileTest, OwnLinksToRegularFilesKeepWorking) {
  const std::string target = dir / "elsewhere.dat";
  Put(target, "old records");
  const std::string link = dir / "Lists/LINKED.DAT";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  DosFile f;
  ASSERT_EQ(f.Open("Q:\\LISTS\\LINKED.DAT"), 0);
  ASSERT_EQ(f.Close(), 0);
  ASSERT_EQ(ReplaceFile("Q:\\LISTS\\LINKED.DAT", "new records"), 0);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Get(target), "new records");
  ASSERT_EQ(f.Create("Q:\\LISTS\\LINKED.DAT"), 0);
  ASSERT_EQ(f.Write("x", 1), 0);
  ASSERT_EQ(f.Close(), 0);
  EXPECT_EQ(Get(target), "x");
}

// A fresh file whatever had the name: a planted link goes, never followed.
TEST_F(DosFileTest, CreateNewRemovesWhatHadTheName) {
  const std::string victim = dir / "victim";
  Put(victim, "private");
  fs::remove(fs::path(dir.Path()) / "Lists/BBSLIST.TXT");
  ASSERT_EQ(symlink(victim.c_str(), (dir / "Lists/BBSLIST.TXT").c_str()), 0);
  DosFile f;
  ASSERT_EQ(f.CreateNew("Q:\\LISTS\\BBSLIST.TXT"), 0);
  ASSERT_EQ(f.Write("list", 4), 0);
  ASSERT_EQ(f.Close(), 0);
  EXPECT_FALSE(fs::is_symlink(fs::path(dir.Path()) / "Lists/BBSLIST.TXT"));
  EXPECT_EQ(Get(dir / "Lists/BBSLIST.TXT"), "list");
  EXPECT_EQ(Get(victim), "private");
}

TEST_F(DosFileTest, FindFirstSeesFilesAndDirectoriesWithDosWildcards) {
  fs::create_directory(fs::path(dir.Path()) / "Lists/Sub.Dir");
  EXPECT_TRUE(FindFirst("Q:\\LISTS"));
  EXPECT_TRUE(FindFirst("Q:\\LISTS\\SUB.DIR"));
  EXPECT_TRUE(FindFirst("q:\\lists\\dialdex.dat"));
  EXPECT_FALSE(FindFirst("Q:\\LISTS\\NONE.DAT"));
  EXPECT_FALSE(FindFirst("Q:\\NOWHERE\\DIALDEX.DAT"));
  EXPECT_FALSE(FindFirst("R:\\DIALDEX.DAT"));
  struct Case {
    const char* pattern;
    bool any;
  } cases[] = {
      {"Q:\\LISTS\\*.*", true},   {"Q:\\LISTS\\*.DAT", true},     {"Q:\\LISTS\\DIALDEX.*", true},
      {"Q:\\LISTS\\D?ALDEX.DAT", true}, {"Q:\\LISTS\\BBSLIST.TX?", true}, {"Q:\\LISTS\\BBSLIST.T?", false},
      {"Q:\\LISTS\\BBSLIST.TXT?", true},  // a trailing ? also matches the end of the name
      {"Q:\\LISTS\\*.ZIP", false}, {"Q:\\LISTS\\S*.DIR", true},  {"Q:\\LISTS\\*", false},  // no name without extension
  };
  for (const Case& c : cases) EXPECT_EQ(FindFirst(c.pattern), c.any) << c.pattern;

  std::int64_t size = -1;
  EXPECT_TRUE(FindFirstFile("Q:\\LISTS\\BBSLIST.TXT", &size));
  EXPECT_EQ(size, 4);
  EXPECT_FALSE(FindFirstFile("Q:\\LISTS\\SUB.DIR", &size));
  EXPECT_FALSE(FindFirstFile("Q:\\LISTS\\S*.*", &size));
  EXPECT_TRUE(FindFirstFile("Q:\\LISTS\\*.DAT", &size));
  EXPECT_EQ(size, 7);
}

TEST_F(DosFileTest, EraseFile) {
  EXPECT_EQ(EraseFile("Q:\\LISTS\\BBSLIST.TXT"), 0);
  EXPECT_FALSE(fs::exists(fs::path(dir.Path()) / "Lists/BBSLIST.TXT"));
  EXPECT_EQ(EraseFile("Q:\\LISTS\\BBSLIST.TXT"), 2);
  EXPECT_EQ(EraseFile("Q:\\NOWHERE\\BBSLIST.TXT"), 3);
  EXPECT_EQ(EraseFile("Q:\\LISTS"), 5);
}

// The child locks a region, tells the parent through a pipe and waits to be told to end.
TEST_F(DosFileTest, RegionLockedByAnotherProcessAnswers33) {
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    DosFile f;
    char r = f.Open("Q:\\LISTS\\DIALDEX.DAT") == 0 && LockRegion(f.Fd(), true, 2, 3) == 0 ? 'y' : 'n';
    (void)!write(ready[1], &r, 1);
    char c;
    (void)!read(done[0], &c, 1);
    _exit(0);
  }
  char r = 0;
  ASSERT_EQ(read(ready[0], &r, 1), 1);
  ASSERT_EQ(r, 'y');
  DosFile f;
  ASSERT_EQ(f.Open("Q:\\LISTS\\DIALDEX.DAT"), 0);
  EXPECT_EQ(LockRegion(f.Fd(), true, 0, 3), 33);  // overlaps byte 2
  EXPECT_EQ(LockRegion(f.Fd(), true, 4, 1), 33);
  EXPECT_EQ(LockRegion(f.Fd(), true, 0, 2), 0);   // next to it
  EXPECT_EQ(LockRegion(f.Fd(), true, 5, 10), 0);
  EXPECT_EQ(LockRegion(f.Fd(), false, 0, 2), 0);
  (void)!write(done[1], "x", 1);
  int status = 0;
  waitpid(child, &status, 0);
  // The child's locks went with it.
  EXPECT_EQ(LockRegion(f.Fd(), true, 2, 3), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(DosFileTest, LocksBelongToTheHandle) {
  DosFile a, b, c;
  ASSERT_EQ(a.Open("Q:\\LISTS\\DIALDEX.DAT"), 0);
  ASSERT_EQ(b.Open("Q:\\LISTS\\DIALDEX.DAT"), 0);
  ASSERT_EQ(LockRegion(a.Fd(), true, 0, 1), 0);
  // A second handle of the same process is kept out, as under DOS...
  EXPECT_EQ(LockRegion(b.Fd(), true, 0, 1), 33);
  // ...and opening and closing the file elsewhere does not drop the lock.
  ASSERT_EQ(c.OpenRead("Q:\\LISTS\\DIALDEX.DAT"), 0);
  ASSERT_EQ(c.Close(), 0);
  EXPECT_EQ(LockRegion(b.Fd(), true, 0, 1), 33);
  EXPECT_EQ(LockRegion(a.Fd(), false, 0, 1), 0);
  EXPECT_EQ(LockRegion(b.Fd(), true, 0, 1), 0);
  EXPECT_EQ(LockRegion(-1, true, 0, 1), 6);
}

TEST_F(DosFileTest, ReplaceFileKeepsModeAndLeavesNoTemporary) {
  chmod((dir / "Lists/dialdex.dat").c_str(), 0640);
  ASSERT_EQ(ReplaceFile("Q:\\LISTS\\DIALDEX.DAT", "new content"), 0);
  EXPECT_EQ(Get(dir / "Lists/dialdex.dat"), "new content");
  struct stat st;
  ASSERT_EQ(stat((dir / "Lists/dialdex.dat").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  ASSERT_EQ(ReplaceFile("Q:\\LISTS\\NEW.DAT", ""), 0);  // a new file keeps its spelling
  EXPECT_EQ(Listing(fs::path(dir.Path()) / "Lists"), (std::vector<std::string>{"BBSLIST.TXT", "NEW.DAT", "dialdex.dat"}));
  EXPECT_EQ(ReplaceFile("Q:\\NOWHERE\\NEW.DAT", "x"), 3);

  // Temporaries of rewrites killed long ago are swept; a recent one may be a
  // rewrite in progress on another node and stays.
  Put(dir / "Lists/.dialdex.dat.0badf00d.tmp", "old");
  Put(dir / "Lists/.dialdex.dat.12345678.tmp", "recent");
  fs::last_write_time(fs::path(dir.Path()) / "Lists/.dialdex.dat.0badf00d.tmp",
                      fs::file_time_type::clock::now() - std::chrono::hours(2));
  ASSERT_EQ(ReplaceFile("Q:\\LISTS\\DIALDEX.DAT", "again"), 0);
  EXPECT_EQ(Listing(fs::path(dir.Path()) / "Lists"),
            (std::vector<std::string>{".dialdex.dat.12345678.tmp", "BBSLIST.TXT", "NEW.DAT", "dialdex.dat"}));
  EXPECT_EQ(ReplaceFile("R:\\NEW.DAT", "x"), 3);
}

// A write that fails half-way (the file size limit stands in for a full disk)
// leaves the old file whole and no temporary behind.
TEST_F(DosFileTest, FailedReplaceLeavesTheOldFileWhole) {
  const int status = WaitStatusUnderFileSizeLimit(
      4096, [] { return ReplaceFile("Q:\\LISTS\\DIALDEX.DAT", std::string(100000, 'x')); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 101);
  EXPECT_EQ(Get(dir / "Lists/dialdex.dat"), "records");
  EXPECT_EQ(Listing(fs::path(dir.Path()) / "Lists"), (std::vector<std::string>{"BBSLIST.TXT", "dialdex.dat"}));
}

std::vector<std::string> ReadAllLines(const std::string& path) {
  TextReader r;
  EXPECT_EQ(r.Open(path), 0);
  std::vector<std::string> lines;
  std::string line;
  while (r.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(r.Error(), 0);
  EXPECT_EQ(r.Close(), 0);
  return lines;
}

TEST_F(DosFileTest, TextReaderLineRules) {
  using Lines = std::vector<std::string>;
  std::string longLine(300, 'L');
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"A\r\nB\r\n", {"A", "B"}},
      {"A\r\nB", {"A", "B"}},               // the last line needs no line end
      {"A\rB\r\r\nC", {"A", "B", "", "C"}},  // CR alone ends a line; LF after CR belongs to it
      {"A\nB\nC\r\nD", {"A\nB\nC", "D"}},    // LF alone does not
      {"A\r\n\r\n", {"A", ""}},
      {"A\r\nB\x1A" "C\r\nD\r\n", {"A", "B"}},  // Ctrl-Z ends the file
      {"\x1A" "A\r\n", {}},
      {longLine + "\r\nNEXT\r\n", {std::string(255, 'L'), "NEXT"}},
  };
  for (const Case& c : cases) {
    Put(dir / "t.txt", c.bytes);
    EXPECT_EQ(ReadAllLines(dir / "t.txt"), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST_F(DosFileTest, TextReaderOverBufferBoundaries) {
  // Lines far longer than one read, and a CR LF split across reads.
  std::string bytes(4095, 'a');
  bytes += "\r\n";
  bytes += std::string(9000, 'b') + "\r\nend";
  Put(dir / "t.txt", bytes);
  EXPECT_EQ(ReadAllLines(dir / "t.txt"), (std::vector<std::string>{std::string(255, 'a'), std::string(255, 'b'), "end"}));
  TextReader r;
  EXPECT_EQ(r.Open(dir / "missing.txt"), 2);
  std::string line;
  EXPECT_FALSE(r.ReadLine(line));
}

}  // namespace
