/*
 * Reads the list file along two paths. RecordsOnFile goes through Load and hands back its entries;
 * ReadList opens the file itself, works out the whole records from the size and keeps a torn tail
 * as an error code. RefuseWhatLoadRefuses takes such a reading afterwards, so a caller that needs
 * those checks runs it before using the records.
 */
#include "list/records_on_file.h"

#include "list/address_book.h"
#include "list/bbs_list.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::list {
namespace {

// Every whole record from the start of the file, in file order; a short tail
// is read too, for what its read gives.
void ReadRecords(platform::DosFile& file, ListReading& reading) {
  if (int err = file.Size(&reading.fileSize)) platform::RunError(err, "read", reading.listName);
  const auto recordSize = static_cast<std::int64_t>(kBbsRecordSize);
  const std::int64_t count = reading.fileSize / recordSize;
  reading.records.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    BbsRecord r;
    if (int err = file.ReadExact(&r, kBbsRecordSize)) platform::RunError(err, "read", reading.listName);
    reading.records.push_back(r);
  }
  // With 371-byte records, 800 bytes hold two whole ones and 58 bytes over. The error of the third
  // read is kept for later, and the partial record never joins reading.records.
  if (reading.fileSize % recordSize != 0) {
    BbsRecord tail;
    reading.tailError = file.ReadExact(&tail, kBbsRecordSize);
  }
}

}  // namespace

std::vector<BbsRecord> RecordsOnFile(const std::string& dataDir) {
  std::int64_t size = 0;
  // Tested first because a missing list is an ordinary empty answer here, while ReadList ends the
  // program on it.
  if (!platform::FindFirstFile(ListFileName(dataDir), &size)) return {};
  BbsList list;
  Load(list, dataDir);
  return list.entries;
}

ListReading ReadList(const std::string& dataDir) {
  ListReading reading;
  reading.listName = ListFileName(dataDir);
  platform::DosFile file;
  if (int err = file.Open(reading.listName)) platform::RunError(err, "open", reading.listName);
  ReadRecords(file, reading);
  reading.addresses = AddressesFor(LoadAddressBook(dataDir).book, reading.records);
  if (int err = file.Close()) platform::RunError(err, "close", reading.listName);
  return reading;
}

void RefuseWhatLoadRefuses(const ListReading& reading) {
  RefuseOversizeList(reading.listName, reading.fileSize);
  if (reading.tailError != 0) platform::RunError(reading.tailError, "read", reading.listName);
  RefuseForeignRecords(reading.listName, reading.records);
}

}  // namespace dialdex::list
