/*
 * Takes one entry through the Edit form and reports what is left to save. The entry is changed
 * directly in ctx.list, even if the edit is then refused or declined, so RunEditCommand copies the
 * list beforehand.
 */
#include "door/edit_entry.h"

#include "door/address_question.h"
#include "door/entry_form.h"
#include "door/permission.h"
#include "list/address_book.h"
#include "list/duplicate_check.h"

namespace dialdex::door {

EditedEntry EditEntry(DoorContext& ctx, int n) {
  list::BbsRecord& entry = ctx.list.Entry(n);
  // A copy, since entry refers into the list and is overwritten below; the duplicate check needs
  // both states.
  const list::BbsRecord before = entry;
  EditedEntry edited;
  // Looked up before the form, while the entry still has its old name.
  edited.addressBefore = list::AddressOnFile(ctx.dataDir, ctx.list.entries, entry.name.Str());
  EntryTexts texts = list::TextsOf(entry);
  DrawEntryForm(ctx.crt, "Edit Entry Mode", n);
  EditEntryFields(ctx.crt, FormKind::kEdit, texts);
  StoreTexts(entry, texts);
  entry.enteredBy.Assign(EntererName(ctx.host.Caller()));
  // As Add refuses a board on file already, before its address is asked.
  edited.duplicateOf = list::FindEditDuplicate(ctx.list.entries, n, before, entry, &edited.shared);
  edited.address = edited.duplicateOf != 0 ? edited.addressBefore
                                            : AskAddress(ctx.crt, edited.addressBefore,
                                                         ctx.host.Caller().sufficientAccess, ctx.switches.askAddress);
  return edited;
}

}  // namespace dialdex::door
