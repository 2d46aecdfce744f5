// Strict modes over small trees: who owns each entry on the way and who may
// write to it, links on the way, the kinds of what is trusted, the policy's
// settings, and the one spelling of a settings file.
#include "platform/pc/strict_modes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "support/temp_dir.h"
#include "support/program_settings.h"

using namespace dialdex::platform;
namespace fs = std::filesystem;

namespace {

// The expected refusals spell this uid as "nobody (uid 65534)", so the account database of the
// test machine must give 65534 that name.
constexpr uid_t kNobody = 65534;

// Each test builds a small tree under its own root. The helpers return host paths, which go
// straight into a TrustedPath or a chown, and set the mode by chmod after creation because the
// umask would strip bits such as 0022 from the mode asked for at creation.
struct StrictModesTest : ::testing::Test {
  dialdex::test_support::TempDir root{"strict"};
  // Only the last directory gets the mode; missing parents are made with default permissions. A
  // case that needs a special parent therefore calls Dir for the parent first, then for the child.
  // Calling it on an existing directory just sets the mode again.
  std::string Dir(const std::string& name, mode_t mode) {
    const std::string path = root / name;
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
    return path;
  }
  // The parent directory must already exist, as an ofstream creates none. An existing file of that
  // name is truncated.
  std::string File(const std::string& name, mode_t mode) {
    const std::string path = root / name;
    std::ofstream(path) << "x\n";
    ::chmod(path.c_str(), mode);
    return path;
  }
};

TEST_F(StrictModesTest, OwnersAndWritersOfEachEntryOnTheWay) {
  if (::geteuid() != 0) GTEST_SKIP() << "gives entries to another account: needs root";
  struct Case {
    const char* what;
    // Builds the tree for one case and returns the path to check. The fixture comes in as an
    // argument, so the lambdas need no captures.
    std::function<TrustedPath(StrictModesTest&)> make;
    std::string refusal;  // what the line ends with; "" passes
  };
  const Case cases[] = {
      {"our own 0755 board", [](auto& t) { return TrustedPath{t.Dir("b", 0755), Trusted::kDirectory}; }, ""},
      {"world-writable board", [](auto& t) { return TrustedPath{t.Dir("b", 0777), Trusted::kDirectory}; },
       "b: writable by every account (mode 0777)"},
      {"sticky world-writable board", [](auto& t) { return TrustedPath{t.Dir("b", 01777), Trusted::kDirectory}; },
       "b: writable by every account (mode 1777)"},
      {"group-writable board", [](auto& t) { return TrustedPath{t.Dir("b", 0775), Trusted::kDirectory}; },
       "which is not the board's (mode 0775)"},
      {"board of another account",
       [](auto& t) {
         const std::string d = t.Dir("b", 0755);
         EXPECT_EQ(::chown(d.c_str(), kNobody, kNobody), 0);
         return TrustedPath{d, Trusted::kDirectory};
       },
       "b: owned by another account, nobody (uid 65534)"},
      {"our entry in a sticky directory",
       [](auto& t) {
         t.Dir("tmp", 01777);
         return TrustedPath{t.Dir("tmp/b", 0700), Trusted::kDirectory};
       },
       ""},
      {"our link on the way to a sticky directory",
       [](auto& t) {
         // A relative link target is resolved from the directory holding the link, so "tmp" means
         // root/tmp whatever the current directory is.
         t.Dir("tmp", 01777);
         EXPECT_EQ(::symlink("tmp", (t.root / "vartmp").c_str()), 0);
         t.Dir("tmp/b", 0700);
         return TrustedPath{t.root / "vartmp/b", Trusted::kDirectory};
       },
       ""},
      {"our link to a sticky directory as the board",
       [](auto& t) {
         // The sticky bit excuses a directory that is only passed through, as in the case before.
         // Here the link's target is itself the trusted directory, so mode 1777 is refused, and
         // the refusal names tmp rather than the link.
         t.Dir("tmp", 01777);
         EXPECT_EQ(::symlink("tmp", (t.root / "vartmp").c_str()), 0);
         return TrustedPath{t.root / "vartmp", Trusted::kDirectory};
       },
       "tmp: writable by every account (mode 1777)"},
      {"another's entry in a sticky directory",
       [](auto& t) {
         t.Dir("tmp", 01777);
         // The board below is ours with mode 0700, yet the refusal is for its parent: whoever owns
         // tmp/them can rename or replace what is in it.
         const std::string d = t.Dir("tmp/them", 0755);
         EXPECT_EQ(::chown(d.c_str(), kNobody, kNobody), 0);
         return TrustedPath{t.Dir("tmp/them/b", 0700), Trusted::kDirectory};
       },
       "tmp/them: owned by another account, nobody (uid 65534)"},
      {"world-writable directory above",
       [](auto& t) {
         // Without the sticky bit any account could rename b away and put its own directory there,
         // so b's own 0700 does not help.
         t.Dir("open", 0777);
         return TrustedPath{t.Dir("open/b", 0700), Trusted::kDirectory};
       },
       "open: writable by every account (mode 0777)"},
      {"another's link on the way",
       [](auto& t) {
         const std::string d = t.Dir("real", 0700);
         EXPECT_EQ(::symlink(d.c_str(), (t.root / "HOST").c_str()), 0);
         // lchown changes the link itself, where chown would follow it to "real". The target stays
         // ours with mode 0700, which leaves the link's owner as the only ground for refusal.
         EXPECT_EQ(::lchown((t.root / "HOST").c_str(), kNobody, kNobody), 0);
         return TrustedPath{t.root / "HOST", Trusted::kDirectory};
       },
       "HOST: a link owned by another account"},
      {"our link to a world-writable directory",
       [](auto& t) {
         const std::string d = t.Dir("open", 0777);
         EXPECT_EQ(::symlink(d.c_str(), (t.root / "HOST").c_str()), 0);
         return TrustedPath{t.root / "HOST", Trusted::kDirectory};
       },
       "open: writable by every account (mode 0777)"},
      {"our link to our directory",
       [](auto& t) {
         // symlink does not need its target to exist, so the link may come before the directory.
         // NODE1 is never made: a missing last entry passes when the way to it is good.
         EXPECT_EQ(::symlink("real", (t.root / "HOST").c_str()), 0);
         t.Dir("real", 0750);
         return TrustedPath{t.root / "HOST/NODE1", Trusted::kDirectory};
       },
       ""},
      {"settings file anyone may write", [](auto& t) { return TrustedPath{t.File("S.CFG", 0666), Trusted::kFile}; },
       "S.CFG: writable by every account (mode 0666)"},
      {"FIFO as the settings file",
       [](auto& t) {
         // Owner and mode are acceptable here, so the kind of the entry alone decides.
         EXPECT_EQ(::mkfifo((t.root / "S.CFG").c_str(), 0600), 0);
         return TrustedPath{t.root / "S.CFG", Trusted::kFile};
       },
       "S.CFG: not a regular file"},
      {"file where a directory belongs", [](auto& t) { return TrustedPath{t.File("b", 0644), Trusted::kDirectory}; },
       "b: not a directory"},
      {"missing directory in a sticky one",
       [](auto& t) {
         // An existing entry of ours in a sticky directory passes, but a missing one does not: the
         // sticky bit stops others from removing our entries, not from creating HOST first.
         t.Dir("tmp", 01777);
         return TrustedPath{t.root / "tmp/HOST", Trusted::kDirectory};
       },
       "tmp: writable by every account (mode 1777)"},
      {"missing directory under a good one",
       [](auto& t) { return TrustedPath{t.root / "none/deeper", Trusted::kDirectory}; }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cases reuse names such as b, tmp and HOST. A leftover would make symlink fail with
    // EEXIST or carry an owner over into the next case.
    for (const auto& e : fs::directory_iterator(root.Path())) dialdex::test_support::RemoveTree(e.path().string());
    const TrustedPath path = c.make(*this);
    const std::string why = CheckTrustedPath(path, StrictPolicy{});
    // An empty refusal needs its own exact comparison, since every string ends with "" and the
    // suffix test below would accept any refusal.
    if (c.refusal.empty()) {
      EXPECT_EQ(why, "");
    } else {
      // Only the end is compared because the text before it depends on the temporary root. The
      // size check must come first: with a shorter answer the subtraction would wrap around and
      // compare would throw out_of_range.
      EXPECT_TRUE(why.size() >= c.refusal.size() && why.compare(why.size() - c.refusal.size(), c.refusal.size(),
                                                                c.refusal) == 0)
          << why;
    }
  }
}

TEST_F(StrictModesTest, TheBoardsGroupMayWrite) {
  const std::string d = Dir("b", 02775);
  struct stat st{};
  ASSERT_EQ(::stat(d.c_str(), &st), 0);
  StrictPolicy policy;
  EXPECT_NE(CheckTrustedPath({d, Trusted::kDirectory}, policy), "");
  // The group is read back from the directory, because a new directory may take its group from the
  // process or from a setgid parent. The same 02775 directory is refused with no group set, passes
  // with its own gid and is refused again with gid + 1.
  policy.boardGroup = st.st_gid;
  EXPECT_EQ(CheckTrustedPath({d, Trusted::kDirectory}, policy), "");
  policy.boardGroup = st.st_gid + 1;
  EXPECT_NE(CheckTrustedPath({d, Trusted::kDirectory}, policy), "");
}

TEST(StrictPolicy, SettingsOfThePolicy) {
  // A null argument stands for a setting that is not given; strict modes are then on.
  EXPECT_TRUE(ParseStrictPolicy(nullptr, nullptr).policy.enabled);
  EXPECT_TRUE(ParseStrictPolicy("yes", "").policy.enabled);
  EXPECT_FALSE(ParseStrictPolicy("no", nullptr).policy.enabled);
  // Only the words yes and no are taken, so "off" gives an error instead of quietly choosing
  // either state.
  EXPECT_EQ(ParseStrictPolicy("off", nullptr).error, "strict modes must be yes or no, not \"off\"");
  EXPECT_EQ(ParseStrictPolicy(nullptr, "root").policy.boardGroup, gid_t{0});
  // The group may be a name or a number: "root" becomes gid 0, and "1234" becomes gid 1234.
  EXPECT_EQ(ParseStrictPolicy(nullptr, "1234").policy.boardGroup, gid_t{1234});
  EXPECT_EQ(ParseStrictPolicy(nullptr, "no-such-group-here").error,
            "the board's group \"no-such-group-here\" does not exist");
}

// What strict modes check is the directory the log is written in.
TEST(SysopLogDirectory, IsTheDirectoryOfTheLogFile) {
  const struct {
    const char* log;  // null: DIALDEX_LOG unset
    std::string dir;
  } cases[] = {
      {nullptr, ""},
      {"", ""},
      {"DIALDEX.LOG", "."},
      {"logs/DIALDEX.LOG", "logs"},
      {"/DIALDEX.LOG", "/"},
      {"/var/log/dialdex/DIALDEX.LOG", "/var/log/dialdex"},
  };
  for (const auto& c : cases) {
    // setenv cannot take a null value, so the unset case needs its own call.
    if (c.log == nullptr) ::unsetenv("DIALDEX_LOG");
    else ::setenv("DIALDEX_LOG", c.log, 1);
    // The reload has to follow the change of the environment and precede the lookup, or the answer
    // could still be that of the previous case.
    dialdex::test_support::ReloadPcSettings();
    EXPECT_EQ(SysopLogDirectory(), c.dir) << (c.log == nullptr ? "unset" : c.log);
  }
  ::unsetenv("DIALDEX_LOG");
  dialdex::test_support::ReloadPcSettings();
}

TEST_F(StrictModesTest, ASettingsFileHasOneSpelling) {
  File("DIALDEX.CFG", 0644);
  EXPECT_EQ(CheckOneSpelling(root.Path(), "DIALDEX.CFG"), "");
  // The name asked for differs in case from the only file present, which is no conflict: one file
  // on disk is one spelling.
  EXPECT_EQ(SettingsFileRefusal(root.Path(), "dialdex.cfg", StrictPolicy{}), "");
  File("dialdex.cfg", 0644);
  // The / binds tighter than the +, so " and " is simply the tail of the first path's text.
  const std::string both =
      root / "DIALDEX.CFG and " + root / "dialdex.cfg" + ": more than one spelling of one settings file";
  EXPECT_EQ(CheckOneSpelling(root.Path(), "DIALDEX.CFG"), both);
  // Whatever the policy: no preference is taken between them.
  EXPECT_EQ(SettingsFileRefusal(root.Path(), "DIALDEX.CFG", StrictPolicy{false, {}}), both);
}

TEST_F(StrictModesTest, DosNamesAreCheckedWhereTheyLead) {
  Dir("Lists", 0755);
  ::setenv("DIALDEX_DRIVE_Q", root.Path().c_str(), 1);
  dialdex::test_support::ReloadPcSettings();
  ::unsetenv("DIALDEX_DRIVE_R");
  dialdex::test_support::ReloadPcSettings();
  EXPECT_EQ(TrustedHostPath("Q:\\LISTS\\BBSLIST.TXT"), root / "Lists/BBSLIST.TXT");
  // NEW and X do not exist. The part that exists takes its spelling from the disk, LISTS becoming
  // Lists, and the rest is appended as given, so a path can be checked before it is created.
  EXPECT_EQ(TrustedHostPath("Q:\\LISTS\\NEW\\X"), root / "Lists/NEW/X");
  // A drive without a mapping leads nowhere on the host and gives an empty path.
  EXPECT_EQ(TrustedHostPath("R:\\X"), "");
  ::unsetenv("DIALDEX_DRIVE_Q");
  dialdex::test_support::ReloadPcSettings();
}

}  // namespace
