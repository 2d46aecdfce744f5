/*
 * Looks for faults in the raw bytes of a list file and collects a line for each, carrying on after
 * a fault so that one run shows them all. The file is read whole, then a checker made for that one
 * call tests the size, each whole record, and names and phones against the records before. Only a
 * file error stops it early, by ending the program.
 */
#include "listtool/list_check.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "list/bbs_list.h"
#include "list/bbs_record.h"
#include "list/record_fields.h"
#include "listtool/cp437_text.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::listtool {
namespace {

// Taking an unsigned byte matters: as signed values the code page 437 characters from 80h up would
// be negative and count as controls.
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

std::string Hex(unsigned char c) {
  char text[8];
  std::snprintf(text, sizeof text, "%02Xh", c);
  return text;
}

class ListChecker {
 public:
  explicit ListChecker(std::string_view fileName) : file_(fileName) {}

  // Hands its lines over by moving them out, so a checker is good for one run.
  std::vector<std::string> Run(std::string_view bytes) {
    const std::size_t whole = bytes.size() / list::kBbsRecordSize;
    // A file of three records and 5 more bytes gives whole 3 and rest 5: the tail is reported, and
    // the three records are still checked.
    if (std::size_t rest = bytes.size() % list::kBbsRecordSize; rest != 0) {
      Report(std::to_string(bytes.size()) + " bytes are not whole records of " +
             std::to_string(list::kBbsRecordSize) + " bytes (" + std::to_string(rest) +
             (rest == 1 ? " byte" : " bytes") + " past record " + std::to_string(whole) + ")");
    }
    if (whole == 0) Report("holds no records");
    if (whole > static_cast<std::size_t>(list::kMaxEntries))
      Report("holds " + std::to_string(whole) + " records; the list takes at most " +
             std::to_string(list::kMaxEntries));
    // Records past the list's limit are checked as well.
    for (std::size_t i = 0; i < whole; ++i) {
      list::BbsRecord r;
      // Copied rather than cast in place, since the byte buffer promises no alignment for a
      // record.
      std::memcpy(&r, bytes.data() + i * list::kBbsRecordSize, list::kBbsRecordSize);
      CheckRecord(r, static_cast<int>(i + 1));
    }
    return std::move(lines_);
  }

 private:
  void Report(const std::string& what) { lines_.push_back(std::string(file_) + ": " + what); }

  void CheckRecord(const list::BbsRecord& r, int number) {
    const std::string where = "record " + std::to_string(number);
    const auto* raw = reinterpret_cast<const unsigned char*>(&r);
    const auto& fields = list::RecordFields();
    for (std::size_t f = 0; f < fields.size(); ++f) {
      const std::size_t at = fields[f].offset;
      // A field starts with its length byte, so the byte at its offset is the length and not the
      // first character.
      if (raw[at] > fields[f].capacity)
        Report(where + ", " + std::string(fields[f].key) + ": length byte " + std::to_string(raw[at]) +
               " is past the field's " + std::to_string(fields[f].capacity) + " characters");
      const std::string text = fields[f].get(r);
      for (std::size_t c = 0; c < text.size(); ++c) {
        const auto ch = static_cast<unsigned char>(text[c]);
        if (!IsControl(ch)) continue;
        Report(where + ", " + std::string(fields[f].key) + ": control byte " + Hex(ch) + " at character " +
               std::to_string(c + 1));
        break;  // one line per text is enough to find it
      }
    }
    // An empty name is one the door's Add takes (no field is required), so
    // only a second one is a fault, as for any name.
    Twice(names_, r.name.Str(), number, "name");
    if (r.phone.Size() > 0) Twice(phones_, r.phone.Str(), number, "phone");  // no number is no clash
  }

  void Twice(std::map<std::string, int>& seen, const std::string& key, int number, std::string_view what) {
    // Inserting leaves an existing key alone, so the map keeps the first record: if 2, 5 and 9
    // share a name, both 5 and 9 are reported against 2. Keys are the texts as stored, so names
    // differing only in letter case or blanks do not count as the same.
    auto [it, fresh] = seen.emplace(key, number);
    if (fresh) return;
    Report("record " + std::to_string(number) + ": same " + std::string(what) + " as record " +
           std::to_string(it->second) + " (\"" + Cp437ToUtf8(key) + "\")");
  }

  // Only a view, so the name passed in must outlive the checker.
  std::string_view file_;
  std::vector<std::string> lines_;
  std::map<std::string, int> names_;
  std::map<std::string, int> phones_;
};

}  // namespace

std::vector<std::string> CheckListBytes(std::string_view bytes, std::string_view fileName) {
  return ListChecker(fileName).Run(bytes);
}

std::vector<std::string> CheckListFile(const std::string& dataDir) {
  const std::string name = list::ListFileName(dataDir);
  platform::DosFile file;
  // A run-time error does not return, so each step below can rely on the one before.
  if (int e = file.OpenRead(name); e != 0) platform::RunError(e, "open", name);
  std::int64_t size = 0;
  if (int e = file.Size(&size); e != 0) platform::RunError(e, "read", name);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  if (int e = file.ReadExact(bytes.data(), bytes.size()); e != 0) platform::RunError(e, "read", name);
  if (int e = file.Close(); e != 0) platform::RunError(e, "close", name);
  return CheckListBytes(bytes, name);
}

}  // namespace dialdex::listtool
