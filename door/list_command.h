#pragma once
// The List command: BBSLIST.TXT, packed with an archiver of the caller's
// choice and sent with a transfer protocol of the caller's choice.
//
// Command tails are built only from the door's settings and fixed names;
// nothing a caller typed (record fields included) ever reaches them.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "door/door_context.h"
#include "door/list_files.h"
#include "toolkit/command_bar.h"
#include "toolkit/door_config.h"

namespace dialdex::door {

// What the caller's line does to the transfer driver's bytes, as far as the
// door can tell.
enum class TransferLine {
  kClean,    // every byte arrives as sent: the door's own telnet on the
             // caller's socket, or the sysop says so (DIALDEX_CLEAN_LINE=yes)
  kEscaped,  // a pty or pipes, whose other side (a host, telnetd) may act on
             // control bytes or change line ends: the driver escapes them
  kRecoded,  // the bytes reach the caller's terminal re-encoded (a UTF-8
             // terminal, or the host says so: DIALDEX_LINE_RECODES=yes):
             // no transfer can pass, so none is started
};
TransferLine TransferLineOf(const platform::TerminalHandOver* terminal, const DoorSwitches& switches);

// What the driver is told in its environment: "yes" when it is to escape
// control bytes (lrzsz's -e; the DSZ.COM adapter reads it), else "no".
inline constexpr const char* kEscapeControlsVariable = "DIALDEX_ESCAPE_CONTROLS";

// A driver that has moved no byte either way for this long is ended with
// all it started, and the command goes on as after a failed transfer.
inline constexpr std::chrono::seconds kDriverQuietBound{60};

// Shown on the transfer row, in place of the download message, on a line
// that re-encodes.
inline constexpr std::string_view kBinaryLineText = "Downloads need a binary line.  Press Any Key..";

// How the command starts an outside program: the program's DOS path, its
// command tail and the directory it starts in (an open directory, or -1: the
// door's own); answers the exit status (-1: not started).
struct ChildRunner {
  virtual ~ChildRunner() = default;
  virtual int Run(std::string_view path, std::string_view tail, int workDir) = 0;
  // The transfer driver, in the door's own directory, told how to treat the
  // line (kEscapeControlsVariable) and ended after kDriverQuietBound without
  // a byte.
  virtual int RunDriver(std::string_view path, std::string_view tail, TransferLine) { return Run(path, tail, -1); }
};

struct ChildCommand {
  std::string program;
  std::string tail;
  friend bool operator==(const ChildCommand&, const ChildCommand&) = default;
};

struct ArchiverChoice {
  ChildCommand command;
  std::string archiveExt;  // "ARJ", "ZIP" or "LZH"
};

toolkit::CommandBarSetup PackingBarSetup();
toolkit::CommandBarSetup ProtocolBarSetup();

// Choice 1 ARJ, 2 ZIP, 3 LHA. The archiver runs in the command's own
// directory, so its tail names BBSLIST.TXT and the archive there: as a tail
// with an empty archivedListPath.
ArchiverChoice ArchiverCommand(int choice, const toolkit::DoorConfig& config, bool offerSyncterm = false);
// Choice 1 Xmodem, 2 Ymodem, 3 Zmodem.
std::string_view ProtocolName(int choice);
// The first of DSZ.COM, DSZ.EXE, GSZ.EXE in protocolPath that exists, with
// the protocol's command line in small letters, a blank and the archive;
// nothing when none of them exists.
std::optional<ChildCommand> DriverCommand(int choice, const toolkit::DoorConfig& config,
                                          std::string_view archiveExt,
                                          const std::function<bool(std::string_view)>& exists);

// Runs the packing bar, removes the chosen kind's old archive from the list
// directory, runs the archiver in the work directory and deletes BBSLIST.TXT
// there (a failure ends the door with its run-time I/O error); answers
// archiveExt. When the archiver fails (cannot be run, exit status not 0, no
// archive afterwards) the caller sees "The list could not be packed.  Press
// Any Key..", the reason goes to the sysop log, and nothing is answered:
// nothing is sent.
std::optional<std::string> PackList(DoorContext& ctx, toolkit::CommandBar& packingBar, ChildRunner& runner,
                                    ListFiles& files);
// Runs the protocol bar, shows the download message, moves the archive into
// the list directory, finds the driver and runs it on the archive with the
// host out of the console path. When the archive cannot be put there
// unchanged, the reason goes to the sysop log and nothing is sent. On a line
// that re-encodes (TransferLineOf) the caller sees kBinaryLineText on the
// transfer row instead and nothing is sent.
void SendList(DoorContext& ctx, toolkit::CommandBar& protocolBar, ChildRunner& runner, std::string_view archiveExt,
              ListFiles& files);

// The whole command, up to the command loop's redraw, under the list
// directory's lock (ListDirTurn); the work directory, BBSLIST.TXT with it, is
// removed on every way out.
// Without a runner the children run for real, with the caller's terminal
// handed over to them; a hang-up while one runs ends the door (Halt(1)), and
// the caller's time running out ends it as after a command.
void RunListCommand(DoorContext& ctx);
void RunListCommand(DoorContext& ctx, ChildRunner& runner);

}  // namespace dialdex::door
