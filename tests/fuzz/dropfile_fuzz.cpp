// The session launcher's drop file (DOOR32.SYS), the host files it writes
// from it and the caller it hands the door, read back by the door's own host
// session both ways.
//
// Input: one byte of launcher choices (name source, node count, node, logon
// minute), then the drop file's text.
//
// Properties: a drop file is refused with a message, or gives a comm type of
// 0-2, minutes left and emulation of 0 or more and a name; the host files
// written for it are ones the door reads: an ASCII caller is refused (exit 1),
// a caller without minutes ends at the first refresh (exit 1), every other
// caller gets the chosen name, the security level (0-32767) as access level
// and the board's name; the same caller on a second session keeps the record
// and USER.SL2 does not grow; the caller handed over in the environment
// gives the door the same session as the host files do.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "launcher/drop_file.h"
#include "launcher/host_files.h"
#include "launcher/settings.h"
#include "fuzz_support.h"
#include "host/door32_source.h"
#include "host/host_session.h"
#include "platform/pc/halt.h"

using namespace dialdex;

namespace {

struct Outcome {
  int halt = -1;  // -1: no end
  std::string callerName;
  std::int16_t access = 0;
  std::string systemName;
};

// The door's host side over the node's host files, or (handed) over the
// caller as the launcher passes it through the environment.
Outcome Session(const launcher::NodeLayout& layout, int hour, int minute, const host::CallerInfo* handed = nullptr) {
  test_support::ScopedCwd cwd(layout.dataDir);
  fuzz::FuzzConsole console(platform::Charset::kCp437);
  // The clock answered from the input.
  const host::LocalClock clock = [&] { return host::TimeOfDay{hour, minute, 0}; };
  host::HostOptions config;  // host path empty: SLBBS leads to the node
  config.slbbs = layout.slbbs;
  Outcome o;
  {
    std::unique_ptr<host::HostSource> door32;
    if (handed) {
      door32 = host::Door32SourceFrom(host::EncodeCaller(*handed).c_str());
      FUZZ_CHECK(door32 != nullptr, "the handed caller does not decode");
    }
    host::HostSession host(console.crt, config, door32.get(), nullptr, clock);
    try {
      host.StartSession();
      host.RefreshStatus();
    } catch (const platform::HaltSignal& h) {
      o.halt = h.code;
    }
    console.crt.Flush();
    o.callerName = host.Caller().callerName;
    o.access = host.Caller().AccessLevel();
    o.systemName = host.Caller().systemName;
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t choice = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  launcher::DropFileResult parsed = launcher::ParseDoor32(text);
  if (!parsed.drop) {
    FUZZ_CHECK(!parsed.error.empty(), "refused without a message");
    FUZZ_CHECK(parsed.error.find('\n') == std::string::npos, "message of more than one line");
    return 0;
  }
  const launcher::DropFile& drop = *parsed.drop;
  FUZZ_CHECK(static_cast<int>(drop.commType) >= 0 && static_cast<int>(drop.commType) <= 2);
  FUZZ_CHECK(drop.minutesLeft >= 0 && drop.emulation >= 0);
  FUZZ_CHECK(!drop.realName.empty() || !drop.alias.empty());

  launcher::LauncherSettings settings;
  settings.callerName = (choice & 1) ? launcher::CallerNameSource::kRealName : launcher::CallerNameSource::kAlias;
  settings.nodeCount = 1 + ((choice >> 1) & 3);
  const int node = 1 + ((choice >> 3) & 3);  // may lie past the node count: the launcher grows it
  const int hour = 12, minute = (choice >> 5) * 7;

  test_support::TempDir dir{"fuzz"};
  const launcher::NodeLayout layout = launcher::LayoutFor(settings, dir.Path(), node);
  const launcher::WrittenSession written =
      launcher::WriteNodeHostFiles(settings, drop, node, layout, launcher::LogonTime{hour, minute});
  FUZZ_CHECK(written.error.empty(), "the launcher could not write the host files: " + written.error);
  const std::string expectedName = launcher::CallerNameFor(settings, drop);
  FUZZ_CHECK(written.callerName == expectedName);

  const Outcome first = Session(layout, hour, minute);
  const Outcome handed = Session(layout, hour, minute, &written.caller);
  FUZZ_CHECK(handed.halt == first.halt && handed.callerName == first.callerName && handed.access == first.access &&
                 handed.systemName == first.systemName,
             "the handed caller differs from the host files'");
  if (!drop.Ansi()) {
    FUZZ_CHECK(first.halt == 1, "an ASCII caller was not refused");
  } else if (drop.minutesLeft == 0) {
    FUZZ_CHECK(first.halt == 1, "a caller without minutes was let in");
  } else {
    FUZZ_CHECK(first.halt == -1, "the door ended a session the drop file allows: " + std::to_string(first.halt));
    FUZZ_CHECK(first.callerName == expectedName, "the door shows another name than the launcher chose");
    FUZZ_CHECK(first.access == static_cast<std::int16_t>(std::clamp<long>(drop.securityLevel, 0, 32767)),
               "access level");
    FUZZ_CHECK(first.systemName == settings.boardName.substr(0, 30), "board name");
  }

  // The same caller again: found by name, nothing appended.
  const std::string users = fuzz::ReadFileBytes(layout.hostDir + "/USER.SL2");
  const launcher::WrittenSession again =
      launcher::WriteNodeHostFiles(settings, drop, node, layout, launcher::LogonTime{hour, minute});
  FUZZ_CHECK(again.error.empty(), again.error);
  FUZZ_CHECK(again.userRecordNumber == written.userRecordNumber && !again.newCaller, "the caller got a second record");
  const std::string usersAgain = fuzz::ReadFileBytes(layout.hostDir + "/USER.SL2");
  FUZZ_CHECK(usersAgain.size() == users.size(), "USER.SL2 grew for a caller it holds");
  const Outcome second = Session(layout, hour, minute);
  FUZZ_CHECK(second.halt == first.halt && second.callerName == first.callerName, "a second session differs");
  return 0;
}
