#pragma once
// An in-process door for unit tests: a fresh data directory, a scripted
// keyboard, a screen model without a terminal, and the door's records wired
// into a DoorContext exactly as the Door wires them.
//
//   class MyTest : public dialdex::door::testing::DoorFixture {};
//   TEST_F(MyTest, Something) { WriteList(12); Type("q"); ... Row(8) ... }
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "list/bbs_list.h"
#include "list/record_fields.h"
#include "list/bbs_record.h"
#include "door/door_context.h"
#include "door/load_door_config.h"
#include "host/host_session.h"
#include "platform/pc/halt.h"
#include "platform/terminal/crt.h"
#include "present_host/host_file_images.h"
#include "support/exit_code.h"
#include "support/scripted_keys.h"
#include "support/screen_text.h"
#include "support/temp_dir.h"
#include "toolkit/door_config.h"

namespace dialdex::door::testing {

class DoorFixture : public ::testing::Test {
 protected:
  test_support::TempDir temp{"unit"};
  test_support::ScriptedKeys keys;
  std::vector<int> delays;  // every Crt::Delay, in order
  platform::Crt crt{keys, nullptr, platform::CrtOptions{[this](int ms) { delays.push_back(ms); }}};
  // The host directory is the (empty) temp dir, so the host's files are
  // absent: no status line, no time limit, empty caller names.
  toolkit::DoorConfig config = MakeConfig(temp.Prefix());
  list::BbsList list;
  host::HostOptions hostOptions = HostOptionsFrom(config);
  host::HostSession host{crt, hostOptions};
  DoorContext ctx{crt, temp.Prefix(), config, list, host};

  static toolkit::DoorConfig MakeConfig(const std::string& hostDir) {
    toolkit::DoorConfig c;
    c.hostPath = hostDir;
    c.areaCode = "(555)";
    c.city = "TESTVILLE, ON.";
    c.killAccess = "100";
    return c;
  }

  // --- list file -------------------------------------------------------

  // Entry i (from 1) of a generated list. Names are zero-padded so that the
  // sorted order is the numeric order.
  static list::BbsRecord MakeRecord(int i) {
    char num[8];
    std::snprintf(num, sizeof num, "%03d", i);
    return list::RecordWith({
        {list::Field::kName, std::string("BOARD ") + num},
        {list::Field::kPhone, std::string("(555)010-0") + num},
        {list::Field::kSysop, std::string("SYSOP ") + num},
        {list::Field::kStorage, std::to_string(i * 10) + " MEGS"},
        {list::Field::kHours, "24 HOURS"},
        {list::Field::kNetwork, "TESTNET"},
        {list::Field::kNetNumber, std::string("1:100/") + num},
        {list::Field::kComment1, std::string("COMMENT ONE OF ") + num},
        {list::Field::kComment2, std::string("COMMENT TWO OF ") + num},
        {list::Field::kSoftware, "TESTBOARD 1.0"},
        {list::Field::kBaud, "14.4KBPS"},
        {list::Field::kEnteredBy, std::string("CALLER ") + num},
        {list::Field::kLocation, "TESTVILLE, ON."},
    });
  }

  std::string ListPath() const { return temp.Prefix() + "DIALDEX.DAT"; }

  static std::string Bytes(const list::BbsRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
  }

  void WriteRecords(const std::vector<list::BbsRecord>& records) {
    std::string bytes;
    for (const auto& r : records) bytes += Bytes(r);
    WriteListBytes(bytes);
  }
  // Entries MakeRecord(1..n) in file order.
  void WriteList(int n) {
    std::vector<list::BbsRecord> records;
    for (int i = 1; i <= n; ++i) records.push_back(MakeRecord(i));
    WriteRecords(records);
  }
  void WriteListBytes(std::string_view bytes) {
    std::ofstream out(ListPath(), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string ReadListBytes() const {
    std::ifstream in(ListPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::vector<list::BbsRecord> ReadRecords() const {
    std::string bytes = ReadListBytes();
    std::vector<list::BbsRecord> records(bytes.size() / list::kBbsRecordSize);
    for (std::size_t k = 0; k < records.size(); ++k)
      std::memcpy(&records[k], bytes.data() + k * list::kBbsRecordSize, list::kBbsRecordSize);
    return records;
  }

  // The list as the session start leaves it (empty table, page 1).
  void ResetList() {
    list.entries.clear();
    ctx.page = {};
  }

  // --- host files -------------------------------------------------------

  // The host's files in the host directory: ANN CALLER with timeLimit
  // minutes, logged on at midnight.
  present_host::StandInHostFiles HostFiles(std::int16_t timeLimit) const {
    present_host::StandInHostFiles files;
    files.dataDir = temp.Prefix();
    files.timeLimit = timeLimit;
    return files;
  }
  void WriteHostFiles(const present_host::StandInHostFiles& files) const {
    ASSERT_TRUE(present_host::WriteHostFiles(temp.Path(), "", files));
  }

  // --- keyboard and screen ---------------------------------------------

  void Type(std::string_view bytes) { keys.Type(bytes); }
  void TypeExtended(std::uint8_t scan) { keys.TypeExtended(scan); }

  // Board name shown on row 4 of the list page.
  void SetSystemName(const std::string& name) { host.Caller().systemName = name; }

  // Columns from..to of a screen row as CP437 bytes.
  std::string Row(int row, int from = 1, int to = 80) const {
    return test_support::ScreenRow(crt.Screen(), row, from, to);
  }
  // The row with its trailing blanks removed.
  std::string RowTrimmed(int row) const {
    std::string s = Row(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  bool RowBlank(int row) const { return RowTrimmed(row).empty(); }
  std::uint8_t Ch(int column, int row) const { return crt.Screen().At(column, row).ch; }
  std::uint8_t Attr(int column, int row) const { return crt.Screen().At(column, row).attr; }
  int Fg(int column, int row) const { return Attr(column, row) & 0x0F; }
  int Bg(int column, int row) const { return (Attr(column, row) >> 4) & 0x07; }
  // First column (from 1) where text starts on the row, 0 when absent.
  int ColumnOf(int row, std::string_view text) const {
    auto pos = Row(row).find(text);
    return pos == std::string::npos ? 0 : static_cast<int>(pos) + 1;
  }
  std::string Dump() const {
    std::string s;
    for (int r = 1; r <= platform::kScreenRows; ++r) {
      char head[8];
      std::snprintf(head, sizeof head, "%2d|", r);
      s += head + Row(r) + "|\n";
    }
    return s;
  }

  // Runs body; the exit code when it ends the program, -1 when it returns.
  static int ExitCodeOf(const std::function<void()>& body) { return test_support::ExitCodeOf(body); }
};

}  // namespace dialdex::door::testing
