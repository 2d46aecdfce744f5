/*
 * Makes the List command's files: WriteTextList shows the wait message and takes one reading of
 * the data directory, and WriteListFiles makes both lists from it, so they hold the same entries.
 */
#include "door/text_list_step.h"

#include <string>

#include "door/screen_steps.h"
#include "door/syncterm_list.h"
#include "list/text_list.h"

namespace dialdex::door {

void WriteTextList(DoorContext& ctx, platform::PrivateDir& dir) {
  platform::Crt& crt = ctx.crt;
  crt.GotoXY(1, kBarRow);
  PrepareBarRow(crt);
  crt.Write("Creating List...Please Wait.");
  crt.Delay(250);
  WriteListFiles(ctx, dir, list::ReadList(ctx.dataDir));
}

void WriteListFiles(DoorContext& ctx, platform::PrivateDir& dir, const list::ListReading& reading) {
  // Used for the names in error messages; the files themselves go into dir.
  const std::string& listDir = ctx.config.archivedListPath;
  list::WriteTextListFile(reading, dir, listDir + std::string(list::kTextListName), ctx.host.BoardName());
  WriteSynctermList(ctx.switches.offerSyncterm, reading, dir, listDir + std::string(kSynctermListName));
}

}  // namespace dialdex::door
