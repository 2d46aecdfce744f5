#pragma once
// The door itself, run in-process on a board with a varied list, for one
// caller who presses each key only once the screen has come: the screen the
// door presents at every key wait, in order, is what the benchmark measures.
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/support/varied_list.h"
#include "door/door.h"
#include "list/bbs_record.h"
#include "platform/terminal/crt.h"
#include "present_host/host_file_images.h"
#include "present_host/present_host.h"
#include "support/exit_code.h"
#include "support/host_fixtures.h"
#include "support/scoped_cwd.h"
#include "support/scripted_keys.h"
#include "support/temp_dir.h"
#include "unit/door/record_helpers.h"

namespace dialdex::bench {

// One key (a byte, or 0 and a scan code) and the name of the screen it brings.
struct Keystroke {
  std::string bytes;
  const char* brings;
  bool pageChange = false;
};

class RecordingSink : public platform::OutputSink {
 public:
  void Present(const platform::ScreenState& state) override { states.push_back(state); }
  std::vector<platform::ScreenState> states;
};

// The screens the door shows for `keys` on a board listing `entries`: the
// welcome screen first, then one screen for each key; with `toTheEnd`, the
// keys end the session and whatever the door shows on its way out follows.
inline std::vector<platform::ScreenState> DoorScreens(const std::vector<list::BbsRecord>& entries,
                                                      const std::vector<Keystroke>& keys, bool toTheEnd = false) {
  test_support::TempDir board("bench");
  std::ofstream(board / "DIALDEX.DAT", std::ios::binary) << door::testing::Bytes(entries);
  std::ofstream(board / "DIALDEX.CFG", std::ios::binary) << test_support::DoorConfigText(board.Prefix());
  if (!present_host::WriteHostFiles(board.Path(), "", test_support::CallerLoggedOnNow(board.Prefix())))
    throw std::runtime_error("cannot write the host's files in " + board.Path());
  test_support::ScopedCwd cwd(board.Path());  // the door reads DIALDEX.CFG here

  test_support::ScriptedKeys paced;
  paced.Pace();
  for (const Keystroke& k : keys) paced.Type(k.bytes);
  RecordingSink screens;
  platform::Crt crt{paced, &screens, platform::CrtOptions{[](int) {}}};
  test_support::ExitCodeOf([&] {
    host::ConsoleLink console;
    auto host = present_host::AttachPresentHost(crt, &screens, console, host::CallerInfo{}, present_host::PresentHostSettings{});
    door::Door door(crt, board.Prefix(), door::ReadStartUpConfig(), nullptr, nullptr, &console);
    door.Run();
  });
  if (toTheEnd ? screens.states.size() <= keys.size() : screens.states.size() != keys.size() + 1)
    throw std::runtime_error("the door showed " + std::to_string(screens.states.size()) + " screens for " +
                             std::to_string(keys.size()) + " keys");
  return screens.states;
}

}  // namespace dialdex::bench
