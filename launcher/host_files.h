#pragma once
// The host files the session launcher keeps for one node, as a Searchlight
// host keeps them: CONFIG.SL2 per node, USER.SL2 (one record per caller
// name) and NODES.SL2 shared. The door itself is handed the caller directly
// (WrittenSession::caller); the files stay the board's record of its callers
// and what dialdex-list and the sysop's tools read.
//
// Layout (all under the host directory, <data dir>/HOST unless set):
//   HOST/USER.SL2, HOST/NODES.SL2   shared by every node
//   HOST/NODE<n>/CONFIG.SL2         this node's session
//   <monitor dir>/NODE<n>.SCR       this node's local screen
// The door runs with the data directory as its working directory and SLBBS
// naming the node directory, so DIALDEX.CFG's host path must stay empty.
#include <cstdint>
#include <string>

#include "host/caller_info.h"
#include "launcher/drop_file.h"
#include "launcher/settings.h"
#include "platform/pc/dos_file.h"

namespace dialdex::launcher {

struct NodeLayout {
  std::string dataDir;      // absolute, ends in '/'
  std::string hostDir;      // absolute, no trailing '/'
  std::string nodeDir;      // absolute, no trailing '/'
  std::string monitorFile;  // absolute
  std::string slbbs;        // the node directory as the door is to find it from dataDir (at most 60 characters)
};

// dataDir may be relative (to the working directory) and may end in '/'.
NodeLayout LayoutFor(const LauncherSettings& settings, const std::string& dataDir, int node);

struct LogonTime {
  int hour = 0;
  int minute = 0;
};

struct WrittenSession {
  std::int32_t userRecordNumber = 0;  // the caller's record in USER.SL2, from 1
  bool newCaller = false;
  std::string callerName;
  host::CallerInfo caller;  // what the door is handed (see host/door32_source.h)
  std::string error;  // one line; nothing was changed when set before any file
  // A name another account could have planted was refused (a link of theirs,
  // a FIFO, a lock file they could hold), rather than a file failing.
  bool refused = false;
};

// The name the door will show: alias or real name as the settings say, the
// other one when it is empty; cut to 30 characters.
std::string CallerNameFor(const LauncherSettings& settings, const DropFile& drop);

// Writes this node's CONFIG.SL2 and brings USER.SL2 (one record per caller
// name: found by name regardless of case, else appended) and NODES.SL2 (grown
// to cover every node) up to date. Every file is written whole into a
// temporary and renamed into place, so none is ever seen half-written. The
// shared files are read bounded and typed (launcher/host_file_reads.h) and
// changed under HOST/LAUNCH.LCK (launcher/launch_lock.h).
WrittenSession WriteNodeHostFiles(const LauncherSettings& settings, const DropFile& drop, int node,
                                  const NodeLayout& layout, LogonTime now);

}  // namespace dialdex::launcher
