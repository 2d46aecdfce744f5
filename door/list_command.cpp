#include "door/list_command.h"

#include <chrono>

#include "door/audit_log.h"
#include "door/list_dir_check.h"
#include "door/list_dir_turn.h"
#include "door/screen_steps.h"
#include "door/syncterm_list.h"
#include "door/text_list_step.h"
#include "list/text_list.h"
#include "platform/pc/child_program.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "platform/pc/sysop_log.h"
#include "toolkit/screen_helpers.h"
#include "toolkit/text.h"

namespace dialdex::door {
namespace {

// What the caller's receiver still sends once the driver has ended (a
// header it retries, a cancel) belongs to the transfer, never to the
// commands (the hex digits of a header would choose Add, Edit or Find), and
// a receiver still running would swallow the repaint: both wait until the
// line has been quiet a moment.
constexpr int kLeftoverQuietMs = 500;
constexpr std::chrono::seconds kLeftoverBound{5};

void DropTransferLeftovers(platform::Crt& crt) {
  const auto until = std::chrono::steady_clock::now() + kLeftoverBound;
  while (std::chrono::steady_clock::now() < until && crt.Keys().NextByte(kLeftoverQuietMs)) {
  }
}

// Runs children for real, handing the caller's terminal over while they run.
// A child outlives neither the caller's line nor the caller's time.
class PlatformChildRunner : public ChildRunner {
 public:
  explicit PlatformChildRunner(DoorContext& ctx) : ctx_(ctx) {}
  int Run(std::string_view path, std::string_view tail, int workDir) override {
    return Outcome(platform::RunChildProgram(path, tail, ctx_.terminal, ctx_.host.TimeLimitDeadline(), workDir,
                                             std::nullopt, ctx_.childEnvironment));
  }
  int RunDriver(std::string_view path, std::string_view tail, TransferLine line) override {
    const std::string escape =
        std::string(kEscapeControlsVariable) + (line == TransferLine::kEscaped ? "=yes" : "=no");
    std::vector<std::string> env = ctx_.childEnvironment;
    env.push_back(escape);
    const int status = Outcome(platform::RunChildProgram(path, tail, ctx_.terminal, ctx_.host.TimeLimitDeadline(),
                                                         -1, kDriverQuietBound, env));
    DropTransferLeftovers(ctx_.crt);
    return status;
  }

 private:
  int Outcome(const platform::ChildOutcome& outcome) {
    switch (outcome.end) {
      case platform::ChildEnd::kHangUp: platform::Halt(1);
      case platform::ChildEnd::kTimeLimit:
        ctx_.host.RefreshStatus();  // "Time Limit Exceeded!" and the end, as after a command
        return -1;
      case platform::ChildEnd::kStalled:  // as a driver that failed
      case platform::ChildEnd::kExited: break;
    }
    return outcome.status;
  }

  DoorContext& ctx_;
};

constexpr std::string_view kNotPackedText = kListNotPackedText;

std::string ArchiveName(const toolkit::DoorConfig& config, std::string_view ext) {
  return config.archivedListPath + "BBSLIST." + std::string(ext);
}

// The screen the children see: rows 1-24 cleared (the status line stays),
// cursor home.
void ClearListWindow(platform::Crt& crt) {
  toolkit::ResetColours(crt);
  crt.Window(1, 1, kScreenWidth, kWindowRows);
  crt.ClrScr();
  ClearBarRow(crt);
}

// A child writes to the terminal behind the screen model's back: show what
// the model holds before it starts, repaint all of it afterwards.
int RunDriver(platform::Crt& crt, ChildRunner& runner, const ChildCommand& command, TransferLine line) {
  crt.Flush();
  const int status = runner.RunDriver(command.program, command.tail, line);
  crt.InvalidateTerminal();
  return status;
}

}  // namespace

TransferLine TransferLineOf(const platform::TerminalHandOver* terminal, const DoorSwitches& switches) {
  if (switches.lineRecodes) return TransferLine::kRecoded;
  if ((terminal != nullptr && terminal->EightBitClean()) || switches.cleanLine)
    return TransferLine::kClean;
  // A UTF-8 terminal behind a pty: whatever is between takes the bytes for
  // text. The door's own telnet sends a driver's bytes as they are.
  if (terminal != nullptr && terminal->Utf8Terminal()) return TransferLine::kRecoded;
  return TransferLine::kEscaped;
}

// Choices count the names from 1 in this order, and ArchiverCommand switches on that number, so
// both must change together. ProtocolBarSetup is tied to ProtocolName and DriverCommand in the
// same way.
toolkit::CommandBarSetup PackingBarSetup() {
  return toolkit::MakeBarSetup("Arj Zip Lha", "Pack_list_using_ARJ Pack_list_using_ZIP Pack_list_using_LHA", 3,
                               "Packing Method Selection: ");
}

toolkit::CommandBarSetup ProtocolBarSetup() {
  return toolkit::MakeBarSetup("Xmodem Ymodem Zmodem",
                               "Send_list_using_Xmodem Send_list_using_Ymodem Send_list_using_Zmodem", 3,
                               "Transfer Protocol Selection: ");
}

ArchiverChoice ArchiverCommand(int choice, const toolkit::DoorConfig& config, bool offerSyncterm) {
  const std::string& a = config.archiverPath;
  const std::string text = std::string(list::kTextListName) + SynctermArchiveTail(offerSyncterm);
  switch (choice) {
    case 1:
      return {{a + "ARJ.EXE", "A BBSLIST.ARJ " + text}, "ARJ"};
    case 2:
      return {{a + "PKZIP.EXE", "BBSLIST.ZIP " + text}, "ZIP"};
    default:
      return {{a + "LHA.EXE", "A BBSLIST.LZH " + text}, "LZH"};
  }
}

std::string_view ProtocolName(int choice) {
  switch (choice) {
    case 1: return "Xmodem";
    case 2: return "Ymodem";
    default: return "Zmodem";
  }
}

std::optional<ChildCommand> DriverCommand(int choice, const toolkit::DoorConfig& config,
                                          std::string_view archiveExt,
                                          const std::function<bool(std::string_view)>& exists) {
  const std::string& cmdLine = choice == 1   ? config.xmodemCmdLine
                               : choice == 2 ? config.ymodemCmdLine
                                             : config.zmodemCmdLine;
  for (std::string_view driver : {"DSZ.COM", "DSZ.EXE", "GSZ.EXE"}) {
    std::string program = config.protocolPath + std::string(driver);
    if (!exists(program)) continue;
    std::string tail = toolkit::LowerCase(cmdLine);
    tail += ' ';
    tail += config.archivedListPath;
    tail += "BBSLIST.";
    tail += archiveExt;
    return ChildCommand{std::move(program), std::move(tail)};
  }
  return std::nullopt;
}

std::optional<std::string> PackList(DoorContext& ctx, toolkit::CommandBar& packingBar, ChildRunner& runner,
                                    ListFiles& files) {
  platform::Crt& crt = ctx.crt;
  const int choice = packingBar.Run();

  ClearListWindow(crt);
  crt.GotoXY(1, 1);
  const ArchiverChoice archiver = ArchiverCommand(choice, ctx.config, ctx.switches.offerSyncterm);
  const std::string archive = ArchiveName(ctx.config, archiver.archiveExt);
  // An archive left from before must not be sent as if it were new.
  std::string failure;
  if (int err = platform::EraseFile(archive); err != 0 && err != platform::dos_error::kFileNotFound) {
    failure = "the old " + archive + " could not be removed (run-time error " + std::to_string(err) + ")";
  } else {
    crt.Flush();
    const int status = runner.Run(archiver.command.program, archiver.command.tail, files.Work().Fd());
    if (status == -1) failure = archiver.command.program + " could not be run";
    else if (status != 0) failure = archiver.command.program + " ended with exit status " + std::to_string(status);
    else if (!files.Work().HasFile("BBSLIST." + archiver.archiveExt))
      failure = archiver.command.program + " made no " + archive;
  }
  crt.InvalidateTerminal();

  toolkit::ResetColours(crt);
  crt.ClrScr();
  ClearBarRow(crt);

  // Whatever the archiver did, the text file goes: only the archive is sent.
  const std::string textName = ctx.config.archivedListPath + std::string(list::kTextListName);
  if (int err = files.Work().Erase(list::kTextListName)) platform::RunError(err, "erase", textName);
  EraseSynctermList(ctx.switches.offerSyncterm, files.Work(), ctx.config.archivedListPath + std::string(kSynctermListName));
  if (!failure.empty()) {
    platform::LogEvent("the list could not be packed: " + failure);
    crt.Write(kNotPackedText);
    crt.ReadKey();
    return std::nullopt;
  }
  return archiver.archiveExt;
}

void SendList(DoorContext& ctx, toolkit::CommandBar& protocolBar, ChildRunner& runner, std::string_view archiveExt,
              ListFiles& files) {
  platform::Crt& crt = ctx.crt;
  const int choice = protocolBar.Run();

  ClearListWindow(crt);
  const TransferLine line = TransferLineOf(ctx.terminal, ctx.switches);
  if (line == TransferLine::kRecoded) {
    crt.TextColor(kWhite);
    crt.Write(kBinaryLineText);
    platform::LogEvent("the list was not sent by " + std::string(ProtocolName(choice)) +
                       ": the caller's line re-encodes bytes (a UTF-8 terminal behind a pty, or the host says so)");
    crt.ReadKey();
    return;
  }
  crt.TextColor(kWhite);
  crt.Write("Begin your ");
  crt.TextColor(kLightGreen);
  crt.Write(ProtocolName(choice));
  crt.TextColor(kWhite);
  crt.Write(" download now..");

  crt.GotoXY(1, 1);
  std::string why;
  if (int err = files.PlaceArchive(archiveExt, &why); err != 0) {
    platform::LogEvent("the list was not sent: " + why + " (run-time error " + std::to_string(err) + ")");
    return;
  }
  // The driver talks to the line itself, so the host steps out of the way.
  ctx.host.ExchangeConsole();
  const auto driver = DriverCommand(choice, ctx.config, archiveExt, toolkit::FileExists);
  const std::optional<int> status = driver ? std::optional<int>(RunDriver(crt, runner, *driver, line)) : std::nullopt;
  ctx.host.ExchangeConsole();
  LogDownload(ctx.host.Caller(), ProtocolName(choice), ArchiveName(ctx.config, archiveExt), status);
}

void RunListCommand(DoorContext& ctx) {
  PlatformChildRunner runner(ctx);
  RunListCommand(ctx, runner);
}

void RunListCommand(DoorContext& ctx, ChildRunner& runner) {
  toolkit::CommandBar packingBar(ctx.crt, PackingBarSetup());
  toolkit::CommandBar protocolBar(ctx.crt, ProtocolBarSetup());
  if (ListDirReady(ctx)) {
    ListDirTurn lock(ctx);
    if (lock.Held()) {
      // Declared after the lock and so destroyed before it: the work directory goes while the lock
      // is still held. If it outlived the lock, the next caller's ListFiles could remove it as a
      // leftover.
      ListFiles files(ctx.config);
      WriteTextList(ctx, files.Work());
      if (const auto archiveExt = PackList(ctx, packingBar, runner, files))
        SendList(ctx, protocolBar, runner, *archiveExt, files);
    }
  }

  platform::Crt& crt = ctx.crt;
  // Also reached when the directory was refused or the wait for the lock ran out, so the bar row
  // is prepared whatever happened above.
  crt.GotoXY(1, kBarRow);
  PrepareBarRow(crt);
}

}  // namespace dialdex::door
