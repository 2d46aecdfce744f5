#include "door/add_entries.h"

#include "door/audit_log.h"
#include "door/confirmed_entries.h"
#include "door/address_question.h"
#include "door/entry_form.h"
#include "door/permission.h"
#include "door/lock_notices.h"
#include "door/screen_steps.h"
#include "list/duplicate_check.h"
#include "list/list_lock.h"
#include "toolkit/command_bar.h"
#include "toolkit/screen_helpers.h"
#include "toolkit/text.h"

namespace dialdex::door {
namespace {

// Row 24 blank in white on black, the cursor at its start.
void ClearMessageRow(platform::Crt& crt) {
  crt.GotoXY(1, kMessageRow);
  PrepareRow(crt, kMessageRow);
}

void AppendSlot(list::BbsList& list) { list.entries.emplace_back(); }

void DropLastSlot(list::BbsList& list) { list.entries.pop_back(); }

}  // namespace

void EnterNewEntry(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  list::BbsList& list = ctx.list;
  const int number = list.Count();

  EntryTexts texts;
  texts[static_cast<std::size_t>(list::Field::kPhone)] = ctx.config.areaCode;
  texts[static_cast<std::size_t>(list::Field::kLocation)] = ctx.config.city;

  DrawEntryForm(crt, "Add Entry Mode", number);
  EditEntryFields(crt, FormKind::kAdd, texts);

  crt.TextColor(kWhite);
  crt.TextBackground(kBlack);
  ClearRow(crt, kPromptRow);
  crt.GotoXY(1, kMessageRow);
  crt.WriteChar(0);
  crt.ClrEol();

  // Compared as they would be stored, so nothing that reaches the file can
  // equal an entry already there.
  list::BbsRecord candidate;
  StoreTexts(candidate, texts);
  if (list::FindDuplicate(list.entries, static_cast<std::size_t>(number - 1), candidate) != 0) {
    LogRefused(ctx.host.Caller(), "add", candidate, "already on file");
    crt.Write(kAlreadyOnFileText);
    crt.ReadKey();
    DropLastSlot(list);
    return;
  }

  const std::string address = AskAddress(crt, "", ctx.host.Caller().sufficientAccess, ctx.switches.askAddress);
  if (toolkit::AskYesNo(crt, "Save Entry? ") == 1) {
    ctx.addedAddresses.push_back(address);
    candidate.enteredBy.Assign(EntererName(ctx.host.Caller()));
    list.Entry(number) = candidate;
  } else {
    DropLastSlot(list);
  }
}

void AddEntries(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  list::BbsList& list = ctx.list;
  // File order, not the sorted order shown: new entries go after the file's
  // own. A file with no records loads as an empty list.
  list::Load(list, ctx.dataDir);
  const int before = list.Count();
  ConfirmedEntries confirmed(ctx.dataDir, list, before, ctx.host.Caller(), &ctx.addedAddresses);
  ctx.addedAddresses.clear();

  toolkit::ResetColours(crt);
  crt.ClrScr();

  while (true) {
    if (list.Full()) {
      ClearMessageRow(crt);
      crt.Write(kListFullText);
      crt.ReadKey();
      ClearMessageRow(crt);
      break;
    }
    AppendSlot(list);
    EnterNewEntry(ctx);
    confirmed.TakeSlots();
    ClearMessageRow(crt);
    if (list.Full()) continue;  // full: say so instead of offering another
    if (toolkit::AskYesNo(crt, "Add another BBS? ") != 1) break;
    ClearMessageRow(crt);
  }

  const std::vector<list::BbsRecord> added = confirmed.Entries();
  if (added.empty()) return;
  list::BbsList written;
  ctx.crt.Flush();  // the list lock may wait for another node: the screen shows meanwhile
  const int appended = list::AppendEntries(ctx.dataDir, added, &written, SavingNotice(crt));
  confirmed.Written(appended);
  list.entries = std::move(written.entries);
  GiveAddresses(ctx.dataDir, added, appended, ctx.addedAddresses);
  if (appended < static_cast<int>(added.size())) {
    ClearMessageRow(crt);
    crt.Write(kSomeNotAddedText);
    crt.ReadKey();
    ClearMessageRow(crt);
  }
}

}  // namespace dialdex::door
