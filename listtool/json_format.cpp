/*
 * Turns records into a JSON array and parses such an array back into entries of plain texts.
 * Writing converts each text from code page 437 to UTF-8, while reading keeps UTF-8 and leaves
 * conversion and length checks to the later preparation. Reading is all or nothing: the first
 * fault sets the error and no entries are returned. The probe results that writing may add are
 * skipped on reading, so an export can be read back.
 */
#include "listtool/json_format.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "listtool/cp437_text.h"

namespace dialdex::listtool {
namespace {

// What an export says of the probes: read by feeds, never imported.
constexpr std::string_view kStatusKeys[] = {"status",   "lastSeen",     "lastChecked", "uptime7",
                                            "uptime30", "daysUpInARow", "firstSeen"};

bool StatusKey(std::string_view key) {
  for (std::string_view k : kStatusKeys)
    if (k == key) return true;
  return false;
}

nlohmann::ordered_json TimeOrNull(std::time_t when) {
  // A zero time stands for none and becomes null, not a date in 1970.
  return when == 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(list::FormatUtc(when));
}

nlohmann::ordered_json PercentOrNull(int up, int probed) {
  const int percent = list::UptimePercent(up, probed);
  // A negative percentage means there is no figure, so null stays distinct from a real 0 percent.
  return percent < 0 ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(percent);
}

void AddStatus(nlohmann::ordered_json& entry, const list::BoardStatus& s) {
  entry["status"] = std::string(list::StateName(s.state));
  entry["lastSeen"] = TimeOrNull(s.lastSeen);
  entry["lastChecked"] = TimeOrNull(s.lastChecked);
  entry["uptime7"] = PercentOrNull(s.figures.up7, s.figures.probed7);
  entry["uptime30"] = PercentOrNull(s.figures.up30, s.figures.probed30);
  entry["daysUpInARow"] = s.figures.daysUpInARow;
  // Day 0 is a valid day here; only a negative number means none.
  entry["firstSeen"] = s.figures.firstSeen < 0 ? nlohmann::ordered_json(nullptr)
                                               : nlohmann::ordered_json(list::DayText(s.figures.firstSeen));
}

}  // namespace

std::string ListToJson(const std::vector<list::BbsRecord>& records, const std::vector<std::string>& addresses,
                       const std::vector<list::BoardStatus>& statuses) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < records.size(); ++i) {
    const list::BbsRecord& r = records[i];
    nlohmann::ordered_json entry = nlohmann::ordered_json::object();
    // The ordered JSON type keeps the keys in the order they are set, where the plain one would
    // sort them by name.
    for (const list::RecordField& field : list::RecordFields()) entry[std::string(field.key)] = Cp437ToUtf8(field.get(r));
    // Either list may be shorter than the records. A record without an address gets no status keys
    // either, even if a status was passed for it.
    if (i < addresses.size() && !addresses[i].empty()) {
      entry[std::string(kAddressKey)] = addresses[i];
      if (i < statuses.size()) AddStatus(entry, statuses[i]);
    }
    list.push_back(std::move(entry));
  }
  return list.dump(2) + "\n";
}

ParsedEntries EntriesFromJson(std::string_view text) {
  ParsedEntries result;
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {  // a syntax error, or a number past a double (406)
    result.error = e.what();
    return result;
  }
  if (!doc.is_array()) {
    result.error = "the top is not an array of entries";
    return result;
  }
  int number = 0;
  // An empty array is valid and gives no entries and no error.
  for (const nlohmann::json& element : doc) {
    ++number;
    const std::string where = "entry " + std::to_string(number);
    if (!element.is_object()) {
      result.error = where + " is not an object";
      result.entries.clear();
      return result;
    }
    ParsedEntry entry;
    for (const auto& [key, value] : element.items()) {
      const std::size_t index = list::FieldIndex(key);
      if (key == kAddressKey && value.is_string()) {
        entry.address = value.get<std::string>();
        continue;
      }
      // Skipped before the type check, because status values may be numbers or null.
      if (StatusKey(key)) continue;
      // An address that is not a string gets past the first branch above and is let through this
      // test, so it is reported as not a string instead of as an unknown key. The index is used
      // only for a real field.
      if (index == list::kRecordFieldCount && key != kAddressKey) {
        result.error = where + ": \"" + key + "\" is not a field of the list";
      } else if (!value.is_string()) {
        result.error = where + ": \"" + key + "\" is not a string";
      } else {
        entry.texts[index] = value.get<std::string>();
        continue;
      }
      // One bad key drops the entries already read too, so a caller cannot take in half a file.
      result.entries.clear();
      return result;
    }
    result.entries.push_back(std::move(entry));
  }
  return result;
}

}  // namespace dialdex::listtool
