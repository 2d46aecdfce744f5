/*
 * Runs one caller's visit from start to end: makes sure the list file exists, greets the caller,
 * turns the configuration text into settings, resets the session, then hands over to the command
 * loop until the closing screen. The members share state by reference: ctx_ points at config_ and
 * list_, and host_ at hostOptions_, so filling those in later reaches both without rebuilding
 * them.
 */
#include "door/door.h"

#include <utility>

#include "door/closing_screen.h"
#include "door/command_loop.h"
#include "door/page_view.h"
#include "door/screen_layout.h"
#include "door/welcome_screen.h"
#include "list/record_fields.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {

list::BbsRecord DefaultEntry() {
  using list::Field;
  return list::RecordWith({
      {Field::kName, "VANTREEL BBS"},
      {Field::kPhone, "(555)010-2368"},
      {Field::kBaud, "14.4KBPS"},
      {Field::kStorage, "210 MEGS"},
      {Field::kSysop, "HALVORSK"},
      {Field::kSoftware, "SEARCHLIGHT 2.25"},
      {Field::kLocation, "BRELLTON, AB."},
      {Field::kHours, "24 HOURS"},
      {Field::kNetwork, "KELNET"},
      {Field::kNetNumber, "311:512/604"},
      {Field::kComment1, "A SEARCHLIGHT BBS SUPPORT SITE!"},
      {Field::kEnteredBy, "HALVORSK"},
  });
}

// The dataDir parameter is moved from, so ctx_ is built from the member dataDir_. Members
// initialise in declaration order, so config_, hostOptions_, list_ and host_ must stay declared
// ahead of ctx_.
Door::Door(platform::Crt& crt, std::string dataDir, DoorConfigRead config, platform::TerminalHandOver* terminal,
           host::HostSource* source, host::ConsoleLink* console, const DoorSettings& settings)
    : crt_(crt),
      dataDir_(std::move(dataDir)),
      startUpConfig_(std::move(config)),
      slbbs_(settings.slbbs),
      host_(crt, hostOptions_, source, console),
      ctx_{crt_, dataDir_, config_, list_, host_, terminal} {
  ctx_.switches = settings.switches;
  ctx_.childEnvironment = settings.childEnvironment;
}

void Door::CreateListIfMissing() {
  const std::string name = list::ListFileName(dataDir_);
  // Anything of that name, a directory included, counts as the list.
  if (platform::FindFirst(name)) return;
  platform::DosFile file;
  if (auto e = file.Create(name); e != 0) platform::RunError(e, "create", name);
  const list::BbsRecord entry = DefaultEntry();
  if (int e = file.Write(&entry, list::kBbsRecordSize); e != 0) platform::RunError(e, "write", name);
  if (int e = file.Close(); e != 0) platform::RunError(e, "close", name);
}

void Door::Welcome() {
  ShowWelcomeScreen(crt_);
  crt_.ReadKey();  // one byte: an extended key leaves its scan code waiting
}

void Door::StartSession() {
  list_.entries.clear();
  ctx_.page = {};
  // These resets come before host_.StartSession, so nothing that call stores is wiped here.
  host::CallerSession& caller = host_.Caller();
  caller.sufficientAccess = false;
  caller.elapsedMinutes = 0;
  crt_.Window(1, 1, kScreenWidth, kStatusRow);
  toolkit::ResetColours(crt_);
  crt_.ClrScr();
  host_.StartSession();
}

void Door::Run() {
  CreateListIfMissing();
  Welcome();
  LoadDoorConfig(startUpConfig_, config_);
  // Assigned in place because host_ already refers to this object. It needs config_ loaded, and
  // must precede StartSession, which starts the host.
  hostOptions_ = HostOptionsFrom(config_, slbbs_);
  StartSession();
  ShowFreshPage(ctx_);
  CommandLoop(ctx_).Run();
  ShowClosingScreen(crt_);
}

}  // namespace dialdex::door
