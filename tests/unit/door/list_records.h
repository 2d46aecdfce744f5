/*
 * Builds the list records that the hand-written text list files describe, and reads and writes the
 * files the tests compare. The record makers all go through Record, which hands field and text
 * pairs to list::RecordWith. Their texts must agree with the fixture files letter for letter,
 * since tests compare a list built from these records with the bytes Fixture returns. Changing a
 * record therefore means changing each fixture file that shows it.
 */
#pragma once
// The records behind the hand-written BBSLIST.TXT fixtures.
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>

#include "list/bbs_record.h"
#include "list/record_fields.h"
#include "support/file_bytes.h"

namespace dialdex::door::testing {

using list::Field;

inline list::BbsRecord Record(std::initializer_list<list::FieldText> texts) { return list::RecordWith(texts); }

// Sets a text for every field that the records here use, so it stands for an entry with nothing
// left out.
inline list::BbsRecord NorthernLights() {
  return Record({{Field::kName, "NORTHERN LIGHTS"},
                 {Field::kPhone, "(555)123-4567"},
                 {Field::kSysop, "JANE DOE"},
                 {Field::kStorage, "540 MEGS"},
                 {Field::kHours, "24 HOURS"},
                 {Field::kNetwork, "FIDONET"},
                 {Field::kNetNumber, "1:247/100"},
                 {Field::kComment1, "FILES AND MESSAGES"},
                 {Field::kComment2, "NEW USERS WELCOME"},
                 {Field::kSoftware, "TESTBOARD 2.1"},
                 {Field::kBaud, "14.4KBPS"},
                 {Field::kEnteredBy, "JOHN CALLER"},
                 {Field::kLocation, "THUNDER BAY, ON."}});
}
// Leaves out the second comment only. Tests put this record ahead of AlphaCentral, so sorting by
// name would change the result and be noticed.
inline list::BbsRecord ZuluTime() {
  return Record({{Field::kName, "ZULU TIME"},
                 {Field::kPhone, "(555)999-0001"},
                 {Field::kSysop, "Z SYSOP"},
                 {Field::kStorage, "1 GIG"},
                 {Field::kHours, "22:00-06:00"},
                 {Field::kNetwork, "RIMENET"},
                 {Field::kNetNumber, "77"},
                 {Field::kComment1, "LATE NIGHTS ONLY"},
                 {Field::kSoftware, "OTHERBOARD"},
                 {Field::kBaud, "2400"},
                 {Field::kEnteredBy, "FIRST CALLER"},
                 {Field::kLocation, "NOWHERE, MB."}});
}
// Has no network, net number or comments. The enterer's name is also a landmark: a text list test
// finds "Entered By: SECOND CALLER" to know where this entry's address line goes.
inline list::BbsRecord AlphaCentral() {
  return Record({{Field::kName, "ALPHA CENTRAL"},
                 {Field::kPhone, "(555)100-2000"},
                 {Field::kSysop, "A SYSOP"},
                 {Field::kStorage, "80 MEGS"},
                 {Field::kHours, "24 HOURS"},
                 {Field::kSoftware, "TESTBOARD 2.1"},
                 {Field::kBaud, "9600"},
                 {Field::kEnteredBy, "SECOND CALLER"},
                 {Field::kLocation, "SOMEWHERE, SK."}});
}
// Leaves out storage and software but keeps both comments and the network.
inline list::BbsRecord MikesPlace() {
  return Record({{Field::kName, "MIKE'S PLACE"},
                 {Field::kPhone, "(555)500-5000"},
                 {Field::kSysop, "MIKE"},
                 {Field::kHours, "WEEKENDS"},
                 {Field::kNetwork, "FIDONET"},
                 {Field::kNetNumber, "1:1/1"},
                 {Field::kComment1, "ASK FOR MIKE"},
                 {Field::kComment2, "NO FILES"},
                 {Field::kBaud, "28.8KBPS"},
                 {Field::kEnteredBy, "MIKE"},
                 {Field::kLocation, "TOWN, AB."}});
}
// Name, comments and enterer filled to their capacities.
inline list::BbsRecord FullFields() {
  // The first comment is the ten digits six times plus ABCDE, 65 characters. The name and both
  // comments end in a character unlike the one before, so losing the last one shows.
  return Record({{Field::kName, "AAAAAAAAAAAAAAAAAAAAAAAAZ"},
                 {Field::kPhone, "(555)555-5555"},
                 {Field::kSysop, "S"},
                 {Field::kStorage, "1"},
                 {Field::kHours, "H"},
                 {Field::kNetwork, "N"},
                 {Field::kNetNumber, "1"},
                 {Field::kComment1, "012345678901234567890123456789012345678901234567890123456789ABCDE"},
                 {Field::kComment2, "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ!"},
                 {Field::kSoftware, "W"},
                 {Field::kBaud, "B"},
                 {Field::kEnteredBy, "EEEEEEEEEEEEEEEEEEEEEEEEE"},
                 {Field::kLocation, "L"}});
}

inline std::string ReadFile(const std::string& path) { return test_support::FileBytes(path); }
// Binary mode keeps CR LF pairs as given, and truncation drops what the file held before. The
// stream closes on return, so the bytes can be read straight afterwards.
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Looks in the fixtures directory beside this header, not in the working directory. A file that
// can't be opened gives a text with its path, so the failed comparison names it.
inline std::string Fixture(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing fixture " + path.string() + ">";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dialdex::door::testing
