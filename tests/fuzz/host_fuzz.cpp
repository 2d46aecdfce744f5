// The host's files (CONFIG.SL2, USER.SL2, NODES.SL2) with the session start
// and a status refresh.
//
// The input is read field by field (FuzzedDataProvider): the host stand-in's
// values and byte patches over its files, or raw files, so both nearly-right
// and plain garbage host files get through.
//
// Properties: no write lands in a host file but the CONFIG.SL2 write-back
// (the same bytes as read) and zero records appended to NODES.SL2; no other
// file appears; a refresh that returns leaves rows 1-24 as they were, draws
// at most 79 cells of row 25 and gives the window back as rows 1-24; no byte
// of the host's files reaches the terminal as a control character.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>

#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "host/host_session.h"
#include "present_host/host_file_images.h"
#include "platform/pc/halt.h"
#include "door/load_door_config.h"
#include "toolkit/door_config.h"

using namespace dialdex;

namespace {

// A directory text that stays inside the scratch directory: no separators,
// no drive, no parent (a NUL may stay: such a name must reach no file).
std::string Contained(std::string s) {
  std::string out;
  for (char c : s)
    if (c != '/' && c != '\\' && c != ':' && c != '.') out += c;
  return out.empty() ? out : out + "\\";
}

std::string Patch(FuzzedDataProvider& in, std::string bytes) {
  int patches = in.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < patches && !bytes.empty(); ++i) {
    auto at = in.ConsumeIntegral<std::uint16_t>() % bytes.size();
    bytes[at] = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
  }
  return bytes;
}

struct Files {
  std::string config, user, nodes;
  std::int16_t nodeCount = 0;
  std::string userSubdir;
};

Files Build(FuzzedDataProvider& in) {
  Files f;
  if (in.ConsumeIntegralInRange(0, 7) == 0) {
    // Raw files, any sizes.
    f.config = in.ConsumeRandomLengthString(7000);
    if (in.ConsumeBool()) f.config.resize(host::kHostConfigSize, '\0');
    f.user = in.ConsumeRandomLengthString(2000);
    f.nodes = in.ConsumeRandomLengthString(2000);
    return f;
  }
  present_host::StandInHostFiles v;
  v.boardName = in.ConsumeRandomLengthString(60);
  v.node = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int16_t>(0, 4) : in.ConsumeIntegral<std::int16_t>();
  v.nodeCount = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int16_t>(0, 4) : in.ConsumeIntegral<std::int16_t>();
  v.version = in.ConsumeBool() ? 200 : in.ConsumeIntegral<std::int16_t>();
  v.userRecordNumber = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::int32_t>(0, 5) : in.ConsumeIntegral<std::int32_t>();
  v.logonHour = in.ConsumeIntegralInRange<std::uint8_t>(0, 30);
  v.logonMinute = in.ConsumeIntegralInRange<std::uint8_t>(0, 70);
  v.ansi = in.ConsumeIntegralInRange<std::uint8_t>(0, 2);
  v.timeLimit = in.ConsumeIntegral<std::int16_t>();
  v.flagA = in.ConsumeBool();
  v.flagNl = in.ConsumeBool();
  v.flagC = in.ConsumeBool();
  v.flagS = in.ConsumeBool();
  v.flagI = in.ConsumeBool();
  // Waiting by the BIOS tick count or the DOS clock; both need the real clock.
  v.waitMethod = in.ConsumeIntegralInRange<std::uint8_t>(0, 3);
  v.statusFg = in.ConsumeIntegral<std::uint8_t>();
  v.statusBg = in.ConsumeIntegral<std::uint8_t>();
  if (in.ConsumeIntegralInRange(0, 15) == 0) v.configSize = in.ConsumeIntegralInRange<std::size_t>(0, 7000);
  v.dataDir = Contained(in.ConsumeRandomLengthString(12));
  f.userSubdir = v.dataDir;
  int users = in.ConsumeIntegralInRange(0, 4);
  v.users.clear();
  for (int i = 0; i < users; ++i) {
    present_host::StandInUser u;
    u.name = in.ConsumeRandomLengthString(300);
    u.accessLevel = in.ConsumeIntegral<std::int16_t>();
    u.secondLevel = in.ConsumeIntegral<std::int16_t>();
    v.users.push_back(u);
  }
  switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0: v.userRecordSize = in.ConsumeIntegralInRange<std::uint16_t>(0, 300); break;
    case 1: v.userRecordSize = in.ConsumeIntegral<std::uint16_t>(); break;
    default: break;
  }
  if (in.ConsumeIntegralInRange(0, 3) == 0) v.userDataOffset = in.ConsumeIntegral<std::int32_t>() % 5000;
  if (v.userRecordSize > 1024) v.users.resize(v.users.empty() ? 0 : 1);
  v.nodeRecords = in.ConsumeIntegralInRange(-1, 6);
  f.nodeCount = v.nodeCount;
  f.config = Patch(in, present_host::BuildConfigImage(v));
  f.user = Patch(in, present_host::BuildUserFile(v));
  f.nodes = present_host::BuildNodesFile(v);
  if (in.ConsumeBool()) f.nodes = Patch(in, f.nodes + in.ConsumeRandomLengthString(200));
  return f;
}

std::string Row(const platform::ScreenGrid& g, int row) {
  std::string s;
  for (int c = 1; c <= 80; ++c) s += static_cast<char>(g.At(c, row).ch), s += static_cast<char>(g.At(c, row).attr);
  return s;
}

void CheckNodes(const std::string& before, const std::string& after) {
  FUZZ_CHECK(after.size() >= before.size(), "NODES.SL2 shrank");
  const std::size_t whole = before.size() / host::kNodeRecordSize * host::kNodeRecordSize;
  FUZZ_CHECK(after.compare(0, whole, before, 0, whole) == 0, "a record of NODES.SL2 was overwritten");
  for (std::size_t i = whole; i < after.size(); ++i) {
    // Past the whole records only zeros may be written.
    if (after[i] != '\0') FUZZ_CHECK(i < before.size() && after[i] == before[i], "NODES.SL2 gained non-zero bytes");
  }
  if (after.size() != before.size())
    FUZZ_CHECK(after.size() % host::kNodeRecordSize == 0, "NODES.SL2 grown by a part of a record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  test_support::TempDir dir{"fuzz"};
  Files f = Build(in);
  const int where = in.ConsumeIntegralInRange(0, 3);
  // The clock the time limit is measured by.
  const std::uint8_t hour = in.ConsumeIntegralInRange<std::uint8_t>(0, 23);
  const std::uint8_t minute = in.ConsumeIntegralInRange<std::uint8_t>(0, 59);
  const bool twoRefreshes = in.ConsumeBool();

  fuzz::WriteFileBytes(dir / "CONFIG.SL2", f.config);
  std::string dataDir = dir.Path();
  if (!f.userSubdir.empty()) {
    // CONFIG.SL2 names a data directory; it is taken as it stands (relative
    // to the working directory, which is the scratch directory).
    std::string sub = f.userSubdir.substr(0, f.userSubdir.size() - 1);
    // (A name with a NUL in it cannot be made here; the door must then
    // find no USER.SL2 there.)
    if (in.ConsumeBool() && sub.find('\0') == std::string::npos) {
      std::filesystem::create_directory(dir / sub);
      dataDir = dir / sub;
    }
  }
  fuzz::WriteFileBytes(dataDir + "/USER.SL2", f.user);
  if (in.ConsumeIntegralInRange(0, 7) != 0) fuzz::WriteFileBytes(dataDir + "/NODES.SL2", f.nodes);
  const auto before = fuzz::Snapshot(dir.Path());

  test_support::ScopedCwd cwd(dir.Path());
  fuzz::FuzzConsole console(in.ConsumeBool() ? platform::Charset::kUtf8 : platform::Charset::kCp437);
  // The clock answered from the input.
  const host::LocalClock clock = [&] { return host::TimeOfDay{hour, minute, 0}; };

  toolkit::DoorConfig config;
  std::string slbbs;
  switch (where) {
    case 0: config.hostPath = dir.Prefix(); break;
    case 1: config.hostPath = dir.Path(); break;  // the session adds the separator
    case 2: config.hostPath = ""; slbbs = dir.Path(); break;
    default: config.hostPath = ""; break;  // the working directory
  }
  config.killAccess = std::to_string(in.ConsumeIntegral<std::int16_t>());

  const host::HostOptions options = door::HostOptionsFrom(config, slbbs);
  host::HostSession host(console.crt, options, nullptr, nullptr, clock);
  console.crt.Window(1, 1, 80, 25);
  console.crt.ClrScr();
  try {
    host.StartSession();
    console.crt.Window(1, 1, 80, 24);
    console.crt.GotoXY(1, 8);
    console.crt.Write("LIST PAGE");
    for (int n = twoRefreshes ? 2 : 1; n > 0; --n) {
      std::string rows;
      for (int r = 1; r <= 24; ++r) rows += Row(console.crt.Screen(), r);
      host.RefreshStatus();
      std::string after;
      for (int r = 1; r <= 24; ++r) after += Row(console.crt.Screen(), r);
      FUZZ_CHECK(after == rows, "the status refresh drew outside row 25");
      FUZZ_CHECK(console.crt.WindowTop() == 1 && console.crt.WindowBottom() == 24, "window not given back");
      FUZZ_CHECK(console.crt.Screen().At(80, 25).ch == ' ', "status line reached column 80");
      console.crt.Flush();
    }
    FUZZ_CHECK(host.Caller().systemName.size() <= 30);
  } catch (const platform::HaltSignal&) {
    // An end by the host's rules (no ANSI, time up, version, file errors).
  }
  console.crt.Flush();

  const auto after = fuzz::Snapshot(dir.Path());
  FUZZ_CHECK(after.size() == before.size(), "a file appeared or went");
  for (const auto& [name, bytes] : before) {
    auto it = after.find(name);
    FUZZ_CHECK(it != after.end(), "a host file went: " + name);
    if (name.size() >= 9 && name.compare(name.size() - 9, 9, "NODES.SL2") == 0) {
      CheckNodes(bytes, it->second);
    } else {
      FUZZ_CHECK(it->second == bytes, "a host file changed: " + name);
    }
  }
  return 0;
}
