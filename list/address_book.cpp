/*
 * Turns the address side file into a map and back, and answers address lookups against the board
 * records. Reading goes through ParseAddressBook, which takes one line at a time and gathers a
 * problem text for each line it leaves out. Saving goes the other way, through AddressBookText,
 * after names without a record are pruned. The two setters share WriteAddress, which holds the
 * list lock across reading the records, reading the book and writing it back.
 */
#include "list/address_book.h"

#include <algorithm>

#include "list/list_lock.h"
#include "list/board_address.h"
#include "list/records_on_file.h"
#include "list/side_file.h"
#include "platform/pc/dos_file.h"

namespace dialdex::list {
namespace {

constexpr std::string_view kNoAddress = "-";
constexpr std::string_view kImportedMark = "imported";

// One line of the file into `book`; why it cannot be, or "".
std::string TakeAddressLine(const std::vector<std::string_view>& fields, AddressBook& book) {
  if (fields.size() < 2 || fields.size() > 3) return "not NAME, tab, address";
  const std::string name(fields[0]);
  AddressEntry entry;
  // A "-" leaves the address empty, so in memory a board without an address looks the same whether
  // or not it has a line.
  if (fields[1] != kNoAddress) {
    const AddressParse parsed = ParseAddress(fields[1]);
    if (!parsed.address) return parsed.error;
    entry.address = std::string(fields[1]);
  }
  if (fields.size() == 3) {
    if (fields[2] != kImportedMark) return "'" + std::string(fields[2]) + "' is not a mark of the file";
    entry.imported = true;
  }
  if (name.empty()) return "no name";
  // The first line for a name wins; a later one is reported and changes nothing.
  if (book.contains(name)) return "a second line for " + name;
  book.emplace(name, std::move(entry));
  return "";
}

}  // namespace

std::string AddressFileName(const std::string& dataDir) { return dataDir + "DIALDEX.ADR"; }

AddressBookRead ParseAddressBook(std::string_view text, std::string_view fileName) {
  AddressBookRead read;
  read.problems = ReadSideFileRecords(
      text, fileName, [&](const std::vector<std::string_view>& fields) { return TakeAddressLine(fields, read.book); });
  return read;
}

std::string AddressBookText(const AddressBook& book) {
  std::string text;
  for (const auto& [name, entry] : book) {
    if (entry.address.empty() && !entry.imported) continue;
    text += name;
    text += '\t';
    // The placeholder keeps the mark in the third field: an imported entry with no address becomes
    // NAME, tab, "-", tab, "imported".
    text += entry.address.empty() ? kNoAddress : std::string_view(entry.address);
    if (entry.imported) {
      text += '\t';
      text += kImportedMark;
    }
    text += "\r\n";
  }
  return text;
}

AddressBookRead LoadAddressBook(const std::string& dataDir) {
  return LoadSideFile(AddressFileName(dataDir), ParseAddressBook);
}

void SaveAddressBook(const std::string& dataDir, AddressBook book, const std::vector<BbsRecord>& records) {
  // The book is taken by value, so this pruning never touches a copy the caller keeps.
  std::erase_if(book, [&](const auto& item) { return !KeepsLine(records, item.first); });
  WriteSideFileOrNone(AddressFileName(dataDir), AddressBookText(book));
}

std::string AddressFor(const AddressBook& book, const std::vector<BbsRecord>& records, std::string_view name) {
  if (!OnList(records, name)) return {};
  const auto found = book.find(std::string(name));
  return found == book.end() ? std::string() : found->second.address;
}

std::string AddressOnFile(const std::string& dataDir, const std::vector<BbsRecord>& records, std::string_view name) {
  return AddressFor(LoadAddressBook(dataDir).book, records, name);
}

std::vector<std::string> AddressesFor(const AddressBook& book, const std::vector<BbsRecord>& records) {
  std::vector<std::string> addresses;
  addresses.reserve(records.size());
  for (const BbsRecord& r : records) {
    const auto found = book.find(r.name.Str());
    addresses.push_back(found == book.end() ? std::string() : found->second.address);
  }
  return addresses;
}

namespace {

bool WriteAddress(const std::string& dataDir, std::string_view name, std::string_view address, bool newBoard) {
  // An empty address skips the parse because it means removal, not a bad address.
  if (!address.empty() && !ParseAddress(address).address) return false;
  if (!KeyableName(name)) return false;
  // Taken before either file is read, so the name is checked against the same list the book is
  // then pruned by.
  ListFileLock lock(dataDir);
  const std::vector<BbsRecord> records = RecordsOnFile(dataDir);
  if (!OnList(records, name)) return false;
  AddressBookRead read = LoadAddressBook(dataDir);
  if (!read.error.empty()) return false;  // never replace what could not be read
  AddressBook& book = read.book;
  // Creates an empty entry when the name has none; an existing one keeps its import mark unless
  // newBoard resets it.
  AddressEntry& entry = book[std::string(name)];
  if (newBoard) entry = AddressEntry{};
  entry.address = std::string(address);
  SaveAddressBook(dataDir, std::move(book), records);
  return true;
}

}  // namespace

bool SetAddress(const std::string& dataDir, std::string_view name, std::string_view address) {
  return WriteAddress(dataDir, name, address, false);
}

bool SetNewBoardAddress(const std::string& dataDir, std::string_view name, std::string_view address) {
  return WriteAddress(dataDir, name, address, true);
}

void RenameInBook(AddressBook& book, std::string_view oldName, std::string_view newName) {
  if (oldName == newName) return;
  auto node = book.extract(std::string(oldName));
  if (node.empty()) return;
  // The key of an extracted node may be changed, which a key inside the map may not. An entry
  // already under the new name is then overwritten.
  node.key() = std::string(newName);
  book.insert_or_assign(node.key(), node.mapped());
}

}  // namespace dialdex::list
