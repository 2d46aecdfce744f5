#pragma once
// One run of the door for one caller: the main flow from the list file's
// first creation to the closing box.
#include <string>

#include "list/bbs_list.h"
#include "door/door_context.h"
#include "door/door_settings.h"
#include "door/load_door_config.h"
#include "host/host_session.h"
#include "platform/terminal/crt.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

// The entry a new list file starts with.
list::BbsRecord DefaultEntry();

class Door {
 public:
  // dataDir is the first command-line argument (empty without one), joined to
  // file names as it stands. `config` is DIALDEX.CFG as read at start-up. The
  // terminal is handed to child programs while they run (none in tests). The
  // host: the caller comes from `source` (none: the host's files by
  // DIALDEX.CFG's host path), and `console` says whether a host carries the
  // console (none: no such host). `settings`: what the door's main read of
  // its environment (none: every switch off, children get PATH alone).
  Door(platform::Crt& crt, std::string dataDir, DoorConfigRead config, platform::TerminalHandOver* terminal = nullptr,
       host::HostSource* source = nullptr, host::ConsoleLink* console = nullptr, const DoorSettings& settings = {});
  Door(const Door&) = delete;
  Door& operator=(const Door&) = delete;

  // The main flow. Returns after the closing screen (exit code 0); every other
  // end goes through platform::Halt.
  void Run();

  // The main flow's steps, in order.
  void CreateListIfMissing();
  void Welcome();
  void StartSession();

  DoorContext& Context() { return ctx_; }

 private:
  platform::Crt& crt_;
  std::string dataDir_;
  DoorConfigRead startUpConfig_;
  std::string slbbs_;
  toolkit::DoorConfig config_;  // from startUpConfig_, once the welcome screen is left
  host::HostOptions hostOptions_;  // from config_, once it is read
  list::BbsList list_;
  host::HostSession host_;  // keeps a reference to hostOptions_
  DoorContext ctx_;
};

}  // namespace dialdex::door
