#include "door/edit_entry.h"

#include "door/address_question.h"
#include "door/entry_form.h"
#include "door/permission.h"
#include "list/address_book.h"

namespace dialdex::door {

std::string EditEntry(DoorContext& ctx, int n) {
  list::BbsRecord& entry = ctx.list.Entry(n);
  const std::string address = list::AddressOnFile(ctx.dataDir, ctx.list.entries, entry.name.Str());
  EntryTexts texts = list::TextsOf(entry);
  DrawEntryForm(ctx.crt, "Edit Entry Mode", n);
  EditEntryFields(ctx.crt, FormKind::kEdit, texts);
  StoreTexts(entry, texts);
  entry.enteredBy.Assign(EntererName(ctx.host.Caller()));
  return AskAddress(ctx.crt, address, ctx.host.Caller().sufficientAccess, ctx.switches.askAddress);
}

}  // namespace dialdex::door
