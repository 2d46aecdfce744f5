#include "door/edit_entry.h"

#include "door/entry_form.h"

namespace dialdex::door {

void EditEntry(DoorContext& ctx, int n) {
  list::BbsRecord& entry = ctx.list.Entry(n);
  EntryTexts texts = list::TextsOf(entry);
  DrawEntryForm(ctx.crt, "Edit Entry Mode", n);
  EditEntryFields(ctx.crt, FormKind::kEdit, texts);
  StoreTexts(entry, texts);
  entry.enteredBy.Assign(ctx.host.Caller().UserName());
}

}  // namespace dialdex::door
