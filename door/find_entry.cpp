/*
 * Searches the list in memory by name or phone and asks about each match until the caller says Yes
 * or the list runs out. Both public functions go through Search, which differs only in the field
 * it reads and the wording of the question.
 */
#include "door/find_entry.h"

#include <string>

#include "door/screen_steps.h"
#include "door/zoom_view.h"
#include "toolkit/command_bar.h"
#include "toolkit/text.h"

namespace dialdex::door {
namespace {

enum class SearchField { kName, kPhone };

void Search(DoorContext& ctx, std::string_view searchKey, SearchField which) {
  platform::Crt& crt = ctx.crt;
  const std::size_t capacity = which == SearchField::kName ? decltype(list::BbsRecord::name)::kCapacity
                                                           : decltype(list::BbsRecord::phone)::kCapacity;
  const std::string key = toolkit::UpperCase(searchKey.substr(0, capacity));
  for (int i = 1; i <= ctx.list.Count(); ++i) {
    const list::BbsRecord& entry = ctx.list.Entry(i);
    const std::string field = which == SearchField::kName ? entry.name.Str() : entry.phone.Str();
    if (field.size() < key.size()) continue;
    // Each position is tried, so one entry can be offered more than once: ANA occurs in BANANA at
    // offsets 1 and 3, and a No at the first leads to the second.
    for (std::size_t j = 0; j + key.size() <= field.size(); ++j) {
      if (toolkit::UpperCase(std::string_view(field).substr(j, key.size())) != key) continue;
      ClearBarRow(crt);
      std::string question = "Display info for " + entry.name.Str();
      if (which == SearchField::kPhone) question += " at " + entry.phone.Str();
      question += " ? ";
      if (toolkit::AskYesNo(crt, question) == 1) {
        // Yes ends the search here, without the search-complete message.
        ZoomEntry(ctx, i);
        return;
      }
    }
  }
  ClearBarRow(crt);
  crt.Write(kSearchCompleteText);
  crt.ReadKey();
}

}  // namespace

void FindByName(DoorContext& ctx, std::string_view searchKey) { Search(ctx, searchKey, SearchField::kName); }
void FindByPhone(DoorContext& ctx, std::string_view searchKey) { Search(ctx, searchKey, SearchField::kPhone); }

}  // namespace dialdex::door
