#pragma once
// The records behind the hand-written BBSLIST.TXT fixtures.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "list/bbs_record.h"

namespace dialdex::door::testing {

struct RecordTexts {
  const char* name = "";
  const char* phone = "";
  const char* sysop = "";
  const char* storage = "";
  const char* hours = "";
  const char* network = "";
  const char* netNumber = "";
  const char* comment1 = "";
  const char* comment2 = "";
  const char* software = "";
  const char* baud = "";
  const char* enteredBy = "";
  const char* location = "";
};

inline list::BbsRecord Record(const RecordTexts& t) {
  list::BbsRecord r;
  r.name.Assign(t.name);
  r.phone.Assign(t.phone);
  r.sysop.Assign(t.sysop);
  r.storage.Assign(t.storage);
  r.hours.Assign(t.hours);
  r.network.Assign(t.network);
  r.netNumber.Assign(t.netNumber);
  r.comment1.Assign(t.comment1);
  r.comment2.Assign(t.comment2);
  r.software.Assign(t.software);
  r.baud.Assign(t.baud);
  r.enteredBy.Assign(t.enteredBy);
  r.location.Assign(t.location);
  return r;
}

inline list::BbsRecord NorthernLights() {
  return Record({.name = "NORTHERN LIGHTS", .phone = "(555)123-4567", .sysop = "JANE DOE",
                 .storage = "540 MEGS", .hours = "24 HOURS", .network = "FIDONET", .netNumber = "1:247/100",
                 .comment1 = "FILES AND MESSAGES", .comment2 = "NEW USERS WELCOME", .software = "TESTBOARD 2.1",
                 .baud = "14.4KBPS", .enteredBy = "JOHN CALLER", .location = "THUNDER BAY, ON."});
}
inline list::BbsRecord ZuluTime() {
  return Record({.name = "ZULU TIME", .phone = "(555)999-0001", .sysop = "Z SYSOP", .storage = "1 GIG",
                 .hours = "22:00-06:00", .network = "RIMENET", .netNumber = "77", .comment1 = "LATE NIGHTS ONLY",
                 .software = "OTHERBOARD", .baud = "2400", .enteredBy = "FIRST CALLER",
                 .location = "NOWHERE, MB."});
}
inline list::BbsRecord AlphaCentral() {
  return Record({.name = "ALPHA CENTRAL", .phone = "(555)100-2000", .sysop = "A SYSOP", .storage = "80 MEGS",
                 .hours = "24 HOURS", .software = "TESTBOARD 2.1", .baud = "9600", .enteredBy = "SECOND CALLER",
                 .location = "SOMEWHERE, SK."});
}
inline list::BbsRecord MikesPlace() {
  return Record({.name = "MIKE'S PLACE", .phone = "(555)500-5000", .sysop = "MIKE", .hours = "WEEKENDS",
                 .network = "FIDONET", .netNumber = "1:1/1", .comment1 = "ASK FOR MIKE", .comment2 = "NO FILES",
                 .baud = "28.8KBPS", .enteredBy = "MIKE", .location = "TOWN, AB."});
}
// Name, comments and enterer filled to their capacities.
inline list::BbsRecord FullFields() {
  return Record({.name = "AAAAAAAAAAAAAAAAAAAAAAAAZ", .phone = "(555)555-5555", .sysop = "S", .storage = "1",
                 .hours = "H", .network = "N", .netNumber = "1",
                 .comment1 = "012345678901234567890123456789012345678901234567890123456789ABCDE",
                 .comment2 = "ZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZZ!", .software = "W",
                 .baud = "B", .enteredBy = "EEEEEEEEEEEEEEEEEEEEEEEEE", .location = "L"});
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string Fixture(const std::string& name) {
  const auto path = std::filesystem::path(__FILE__).parent_path() / "fixtures" / name;
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing fixture " + path.string() + ">";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace dialdex::door::testing
