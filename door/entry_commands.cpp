/*
 * Carries out the caller's Add, Edit, Kill and Find choices, and ends each completed command with
 * a Redraw. Edit and Kill first check the caller's permission against the chosen entry, then let
 * the list code refuse if the file no longer holds that entry as shown. Refusals over permission,
 * duplicates or changed entries go to the audit log as well as the bar row.
 */
#include "door/entry_commands.h"

#include "door/add_entries.h"
#include "door/audit_log.h"
#include "door/address_question.h"
#include "door/edit_entry.h"
#include "door/find_entry.h"
#include "door/kill_entry.h"
#include "door/lock_notices.h"
#include "door/page_view.h"
#include "door/permission.h"
#include "door/prompt_number.h"
#include "door/screen_steps.h"
#include "list/list_lock.h"
#include "toolkit/field_editor.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {
namespace {

// Another node changed the entry between this caller's redraw and the change.
constexpr std::string_view kNotSavedText = "Another caller changed that entry.  Changes NOT saved.  Press Any Key..";
constexpr std::string_view kNotKilledText = "Another caller changed that entry.  Nothing was killed.  Press Any Key..";

// Waits for a key so that the message is read before the caller's next redraw covers it.
void Refuse(platform::Crt& crt, std::string_view message) {
  PrepareBarRow(crt);
  crt.Write(message);
  crt.ReadKey();
}

// Asks on row 23 until the caller types something; the key starts empty.
std::string AskSearchKey(platform::Crt& crt, std::string_view question) {
  std::string key;
  // An empty answer asks again, so the find functions get a key of at least one character. The
  // editor takes up to 20, starting one column after the question.
  while (key.empty()) {
    crt.GotoXY(1, kBarRow);
    PrepareBarRow(crt);
    crt.Write(question);
    const std::string initial = key;
    toolkit::EditText(crt, 20, key, initial, kFieldStyle, crt.WhereX() + 1, crt.WhereY());
    crt.TextBackground(kBlack);
  }
  ClearBarRow(crt);
  return key;
}

}  // namespace

void RunAddCommand(DoorContext& ctx) {
  if (ctx.list.Full()) {
    toolkit::ResetColours(ctx.crt);
    ctx.crt.GotoXY(1, 1);  // stays over the title until the next redraw
    ctx.crt.Write(kListFullText);
    ctx.crt.ReadKey();
    return;
  }
  AddEntries(ctx);
  Redraw(ctx);
}

// Only the edited entry is written over the file as it is now, and only
// while it still holds the entry as this caller saw it.
void SaveEdit(DoorContext& ctx, const list::BbsList& shown, int n, const EditedEntry& edited) {
  // shown is the list as it was before the form, and ctx.list holds the edited entry.
  // ReplaceMatching gets both versions: the old one to match in the file, the new one to put in
  // its place.
  platform::Crt& crt = ctx.crt;
  crt.Flush();  // the list lock may wait for another node: the answer shows meanwhile
  if (list::ReplaceMatching(ctx.dataDir, shown.Entry(n), ctx.list.Entry(n), shown, nullptr, SavingNotice(crt))) {
    // Logging and the address change wait for a successful replace, so a refused edit leaves no
    // trace of either. The address is filed under the entry's new name.
    LogEdited(ctx.host.Caller(), shown.Entry(n), ctx.list.Entry(n), edited.addressBefore, edited.address);
    GiveAddress(ctx.dataDir, ctx.list.Entry(n).name.Str(), edited.address);
    crt.WriteChar(0);
    ClearBarRow(crt);
    crt.Write("Changes Saved.");
    crt.Delay(450);
  } else {
    LogRefused(ctx.host.Caller(), "edit", shown.Entry(n), kChangedMeanwhile);
    Refuse(crt, kNotSavedText);
  }
}

void RunEditCommand(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  PrepareBarRow(crt);
  const int n = PromptNumber(crt, "Enter number to edit [1-", ctx.list.Count());
  // Zero means no entry was chosen; nothing has been changed, so the screen is not redrawn.
  if (n == 0) return;
  if (MayChange(ctx.list.Entry(n), ctx.host.Caller())) {
    // Must be taken before EditEntry, which overwrites the entry in ctx.list. The log lines and
    // the match against the file need the old content.
    const list::BbsList shown = ctx.list;
    const EditedEntry edited = EditEntry(ctx, n);
    if (edited.duplicateOf != 0) {
      const list::BbsRecord& other = ctx.list.Entry(edited.duplicateOf);
      // shared is dereferenced without a test, so FindEditDuplicate has to fill it whenever it
      // returns an entry number.
      LogRefused(ctx.host.Caller(), "edit", shown.Entry(n),
                 "already on file (the " + std::string(list::FieldOf(*edited.shared).key) + " of " +
                     EntryText(other) + ")");
      Refuse(crt, kAlreadyOnFileText);
    } else {
      PrepareBarRow(crt);
      if (toolkit::AskYesNo(crt, "Save changes? ") == 1) SaveEdit(ctx, shown, n, edited);
    }
  } else {
    LogRefused(ctx.host.Caller(), "edit", ctx.list.Entry(n), kNotPermitted);
    Refuse(crt, "You are not permitted to EDIT this entry.  Press Any Key..");
  }
  Redraw(ctx);
}

void RunKillCommand(DoorContext& ctx) {
  platform::Crt& crt = ctx.crt;
  toolkit::ResetColours(crt);
  // The last remaining entry cannot be killed, which also keeps KillEntry's demand for at least
  // two entries.
  if (ctx.list.Count() <= 1) {
    Refuse(crt, "You may only EDIT this record.  Press Any Key..");
    return;
  }
  const int n = PromptNumber(crt, "Enter Number to KILL [1-", ctx.list.Count());
  if (n == 0) return;
  if (!MayChange(ctx.list.Entry(n), ctx.host.Caller())) {
    LogRefused(ctx.host.Caller(), "kill", ctx.list.Entry(n), kNotPermitted);
    Refuse(crt, "You are not permitted to KILL this entry.  Press Any Key..");
    return;
  }
  ClearBarRow(crt);
  const bool sure = toolkit::AskYesNo(crt, "Are you sure? ") == 1;
  crt.Flush();  // the list lock may wait for another node: the answer shows meanwhile
  // Copied because KillEntry replaces the list's content, after which number n may be another
  // entry or none, while the log still has to name this one.
  const list::BbsRecord chosen = ctx.list.Entry(n);
  // The test of sure comes first, so any answer but Yes skips KillEntry and goes straight to the
  // redraw.
  if (sure && !KillEntry(ctx.list, ctx.page, ctx.dataDir, n, SavingNotice(crt))) {
    LogRefused(ctx.host.Caller(), "kill", chosen, kChangedMeanwhile);
    Refuse(crt, kNotKilledText);
  } else if (sure) {
    LogKilled(ctx.host.Caller(), chosen);
  }
  Redraw(ctx);
}

void RunFindCommand(DoorContext& ctx, toolkit::CommandBar& searchBar) {
  platform::Crt& crt = ctx.crt;
  PrepareBarRow(crt);
  switch (searchBar.Run()) {
    case 1:
      FindByName(ctx, AskSearchKey(crt, "Enter partial Name of entry to find:"));
      break;
    case 2:
      FindByPhone(ctx, AskSearchKey(crt, "Enter partial Phone Number of entry to find:"));
      break;
    default:
      break;
  }
  ClearBarRow(crt);
  Redraw(ctx);
}

}  // namespace dialdex::door
