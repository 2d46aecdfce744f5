#pragma once
// The door's main loop: the main command bar on row 23, the chosen command
// carried out, until the caller confirms Quit.
#include "door/door_context.h"
#include "toolkit/command_bar.h"

namespace dialdex::door {

// The main bar's choices, numbered as CommandBar::Run gives them.
enum class Command { kNext = 1, kPrev, kGoto, kZoom, kAdd, kEdit, kKill, kFind, kList, kHelp, kQuit };

toolkit::CommandBarSetup MainBarSetup();
toolkit::CommandBarSetup SearchBarSetup();

class CommandLoop {
 public:
  // Builds both bars; draws nothing.
  explicit CommandLoop(DoorContext& ctx);

  // Runs until Quit is confirmed, then leaves a cleared full screen in white
  // on black. The time limit ends the program from inside.
  void Run();
  // One command, with its status refresh where it has one.
  void Carry(Command command);
  bool QuitConfirmed() const { return quit_; }

 private:
  void Next();
  void Prev();
  void Goto();
  void Zoom();
  void Add();
  void List();
  void Help();
  void Quit();

  DoorContext& ctx_;
  toolkit::CommandBar mainBar_;
  toolkit::CommandBar searchBar_;
  bool quit_ = false;
};

}  // namespace dialdex::door
