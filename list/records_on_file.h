#pragma once
// The list file's records as it holds them now, in file order.
#include <cstdint>
#include <string>
#include <vector>

#include "list/bbs_record.h"

namespace dialdex::list {

// No list file: no records. Other file errors end the program.
std::vector<BbsRecord> RecordsOnFile(const std::string& dataDir);

// One reading of the list file and of the addresses on file. A command that
// makes more than one file of the list makes them all from one reading, so
// that another node's change in between cannot leave them describing
// different lists.
struct ListReading {
  std::string listName;                // the list file, as its errors name it
  std::vector<BbsRecord> records;      // every whole record, in file order
  std::vector<std::string> addresses;  // one per record, "" for none
  std::int64_t fileSize = 0;
  int tailError = 0;  // what reading a torn last record gave; 0 when there is none
};

// Every whole record, however many; a torn last record is noted, not
// refused. No list file, or any other file error, ends the program with its
// run-time I/O error.
ListReading ReadList(const std::string& dataDir);

// What Load refuses of a list file, refused of this reading as Load refuses
// it: more entries than the list takes, a torn last record, then records
// whose texts are not text.
void RefuseWhatLoadRefuses(const ListReading& reading);

}  // namespace dialdex::list
