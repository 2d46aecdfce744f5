/*
 * Runs the door's main screen: the command bar yields a choice number, Run casts it to a Command,
 * and Carry sends it to a handler here or to one of the entry commands. The handlers share the
 * context's page position, list and screen, and those that disturb the page draw it again before
 * returning. Only a confirmed Quit sets quit_, which ends the loop.
 */
#include "door/command_loop.h"

#include "door/entry_commands.h"
#include "door/help_screens.h"
#include "door/list_command.h"
#include "door/page_view.h"
#include "door/prompt_number.h"
#include "door/screen_steps.h"
#include "door/zoom_view.h"
#include "toolkit/screen_helpers.h"

namespace dialdex::door {

toolkit::CommandBarSetup MainBarSetup() {
  // The bar's words, their descriptions and the Command enumerators must keep the same order, with
  // 11 of each. Zoom, for example, is fourth in both strings and kZoom is 4, so a command put in
  // the middle of just one would shift the ones after it.
  return toolkit::MakeBarSetup("Next Prev Goto Zoom Add Edit Kill Find List Help Quit",
                  "View_next_page View_previous_page Goto_a_specific_page Zoom-in_on_an_entry "
                  "Add_a_new_entry_to_list Edit_an_entry_in_list Kill_an_entry_in_list Find_an_entry_in_list "
                  "Create_a_list_for_download Help_me! Exit_Dialdex",
                  11, "Command: ");
}

toolkit::CommandBarSetup SearchBarSetup() {
  return toolkit::MakeBarSetup("Name Phone", "Search_by_partial_NAME Search_by_partial_PHONE_NUMBER", 2, "Search Key: ");
}

CommandLoop::CommandLoop(DoorContext& ctx)
    : ctx_(ctx), mainBar_(ctx.crt, MainBarSetup()), searchBar_(ctx.crt, SearchBarSetup()) {}

void CommandLoop::Run() {
  // Reset here so that a second Run does not end at once on an earlier confirmed quit.
  quit_ = false;
  ctx_.host.RefreshStatus();
  while (!quit_) {
    Carry(static_cast<Command>(mainBar_.Run()));
  }
  platform::Crt& crt = ctx_.crt;
  crt.TextColor(kWhite);
  crt.TextBackground(kBlack);
  // The window is widened and the colours set before ClrScr, which clears just the current window
  // and fills it with the current background.
  crt.Window(1, 1, kScreenWidth, kStatusRow);  // the whole screen again
  crt.WriteChar(0);
  crt.ClrScr();
}

void CommandLoop::Carry(Command command) {
  switch (command) {
    case Command::kNext: Next(); return;  // paging leaves the status line alone
    case Command::kPrev: Prev(); return;
    case Command::kGoto: Goto(); break;
    case Command::kZoom: Zoom(); break;
    case Command::kAdd: Add(); break;
    case Command::kEdit: RunEditCommand(ctx_); break;
    case Command::kKill: RunKillCommand(ctx_); break;
    case Command::kFind: RunFindCommand(ctx_, searchBar_); break;
    case Command::kList: List(); break;
    case Command::kHelp: Help(); break;
    case Command::kQuit:
      Quit();
      // After a confirmed quit the status line is not refreshed, as Run clears the screen next; a
      // declined quit goes on to the refresh below.
      if (quit_) return;
      break;
  }
  ctx_.host.RefreshStatus();
}

void CommandLoop::Next() {
  PageState& page = ctx_.page;
  // On the last page this leaves before anything is cleared, so the page stays as it is; with 5
  // pages, Next on page 5 does nothing.
  if (page.current == page.count) return;
  toolkit::ResetColours(ctx_.crt);
  ctx_.crt.ClrScr();
  // If current were ever above count, the test at the top would let it through; this one keeps it
  // from climbing further.
  if (page.current < page.count) ++page.current;
  ShowFreshPage(ctx_);
}

void CommandLoop::Prev() {
  PageState& page = ctx_.page;
  if (page.current == 1) return;
  toolkit::ResetColours(ctx_.crt);
  ctx_.crt.ClrScr();
  if (page.current > 1) --page.current;
  ShowFreshPage(ctx_);
}

void CommandLoop::Goto() {
  platform::Crt& crt = ctx_.crt;
  PrepareBarRow(crt);
  const int page = PromptNumber(crt, "Goto which page? [1-", ctx_.page.count);
  // A 0 means no page was picked, so the current page stays and nothing is redrawn.
  if (page == 0) return;
  ctx_.page.current = page;
  Redraw(ctx_);
  ClearBarRow(crt);
}

void CommandLoop::Zoom() {
  platform::Crt& crt = ctx_.crt;
  PrepareBarRow(crt);
  const int entry = PromptNumber(crt, "Zoom-in on which entry? [1-", ctx_.list.Count());
  if (entry == 0) return;
  ZoomEntry(ctx_, entry);
  ClearBarRow(crt);
  Redraw(ctx_);
}

void CommandLoop::Add() { RunAddCommand(ctx_); }

void CommandLoop::List() {
  RunListCommand(ctx_);
  toolkit::ResetColours(ctx_.crt);
  ctx_.crt.ClrScr();
  ctx_.host.RefreshStatus();
  ShowFreshPage(ctx_);
}

void CommandLoop::Help() {
  toolkit::ResetColours(ctx_.crt);
  ctx_.crt.ClrScr();
  ShowHelp(ctx_);
  Redraw(ctx_);
}

void CommandLoop::Quit() {
  platform::Crt& crt = ctx_.crt;
  crt.GotoXY(1, kBarRow);
  PrepareBarRow(crt);
  // Any answer but 1 keeps the door running.
  if (toolkit::AskYesNo(crt, "Are you sure you want to quit? ") == 1) {
    quit_ = true;
    return;
  }
  ShowFreshPage(ctx_);  // over the old page, without clearing first
}

}  // namespace dialdex::door
