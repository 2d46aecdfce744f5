#include "door/syncterm_list.h"

#include <cstdlib>
#include <vector>

#include "list/address_book.h"
#include "list/records_on_file.h"
#include "list/syncterm_format.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::door {

bool OfferingSyncterm() {
  const char* value = std::getenv("DIALDEX_OFFER_SYNCTERM");
  return value != nullptr && std::string_view(value) == "yes";
}

std::string SynctermArchiveTail() { return OfferingSyncterm() ? " " + std::string(kSynctermListName) : ""; }

void WriteSynctermList(const std::string& dataDir, platform::PrivateDir& dir, const std::string& textName) {
  if (!OfferingSyncterm()) return;
  const std::vector<list::BbsRecord> records = list::RecordsOnFile(dataDir);
  const std::string bytes =
      list::ListToSyncterm(records, list::AddressesFor(list::LoadAddressBook(dataDir).book, records));
  if (int err = dir.WriteNewFile(kSynctermListName, bytes)) platform::RunError(err, "write", textName);
}

void EraseSynctermList(platform::PrivateDir& dir, const std::string& textName) {
  if (!OfferingSyncterm()) return;
  if (int err = dir.Erase(kSynctermListName); err != 0 && err != platform::dos_error::kFileNotFound)
    platform::RunError(err, "erase", textName);
}

}  // namespace dialdex::door
