// The list file loader and the page display over arbitrary DIALDEX.DAT bytes.
//
// Properties: the loader takes a file of whole records of at most 120 entries
// and ends the program on anything else (1 past 120 entries, the read error on
// a torn tail or a record whose length byte passes its field); the shown list is the file's records sorted by name; each page
// row shows exactly its entry's fields where they belong, and nothing is drawn
// below the footer; through the real renderer no byte of a record reaches the
// terminal as a control character, and the terminal shows what the model holds.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "door/door_context.h"
#include "door/load_door_config.h"
#include "door/page_view.h"
#include "fuzz_support.h"
#include "host/host_session.h"
#include "list/bbs_list.h"
#include "list/record_fields.h"
#include "platform/pc/halt.h"
#include "door/load_door_config.h"
#include "toolkit/door_config.h"

using namespace dialdex;

namespace {

std::string Field(const platform::ScreenGrid& g, int row, int column, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>(g.At(column + static_cast<int>(i), row).ch);
  return s;
}

// What the screen shows for stored text: a 0 byte is a blank cell.
std::string Shown(std::string text) {
  for (char& c : text)
    if (c == '\0') c = ' ';
  return text;
}

std::string KeyOf(const list::BbsRecord& r) {
  // Whole records: the bytes past each text are carried too.
  return std::string(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
}

void CheckEntryRow(const platform::ScreenGrid& g, int row, int number, const list::BbsRecord& r) {
  const std::string where = "row " + std::to_string(row);
  FUZZ_CHECK(g.At(2, row).ch == 0xB3 && g.At(78, row).ch == 0xB3, where);
  std::string num = std::to_string(number);
  FUZZ_CHECK(Field(g, row, 4, num.size()) == num, where);
  auto field = [&](int column, int next, const std::string& text) {
    FUZZ_CHECK(Field(g, row, column, text.size()) == Shown(text), where + " field at " + std::to_string(column));
    // Between the field and the next one only blanks.
    for (int c = column + static_cast<int>(text.size()); c < next; ++c)
      FUZZ_CHECK(g.At(c, row).ch == ' ', where + " gap at " + std::to_string(c));
  };
  field(10, 38, r.name.Str());
  field(38, 54, r.phone.Str());
  field(54, 67, r.baud.Str());
  field(67, 78, r.storage.Str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test_support::TempDir dir{"fuzz"};
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFileBytes(dir / "DIALDEX.DAT", bytes);

  const std::size_t records = size / list::kBbsRecordSize;
  const bool torn = size % list::kBbsRecordSize != 0;
  const bool tooMany = records > static_cast<std::size_t>(list::kMaxEntries) ||
                       (records == static_cast<std::size_t>(list::kMaxEntries) && torn);

  // The file's records, for comparing with what the list holds. A record
  // with a length byte past its field is a foreign layout, refused as a torn
  // file is.
  std::vector<std::string> fileRecords;
  bool foreign = false;
  for (std::size_t k = 0; k < records; ++k) {
    fileRecords.push_back(bytes.substr(k * list::kBbsRecordSize, list::kBbsRecordSize));
    list::BbsRecord r;
    std::memcpy(static_cast<void*>(&r), fileRecords.back().data(), list::kBbsRecordSize);
    foreign = foreign || list::FieldPastCapacity(r) != nullptr;
  }
  std::sort(fileRecords.begin(), fileRecords.end());

  fuzz::FuzzConsole console(platform::Charset::kCp437);
  fuzz::RenderSink utf8(platform::Charset::kUtf8);
  toolkit::DoorConfig config;
  config.hostPath = dir.Prefix();  // no host files there: no status line
  list::BbsList list;
  const host::HostOptions options = door::HostOptionsFrom(config);
  host::HostSession host(console.crt, options);
  door::DoorContext ctx{console.crt, dir.Prefix(), config, list, host};
  // A board name with every kind of byte, as a host file could hold it.
  std::string boardName;
  for (std::size_t i = 0; i < 30 && i < size; ++i) boardName += static_cast<char>(data[size - 1 - i]);
  host.Caller().systemName = boardName;

  int page = 1;
  int pages = 1;
  try {
    do {
      ctx.page.current = page;
      console.crt.Window(1, 1, 80, 25);
      console.crt.TextColor(15);
      console.crt.TextBackground(0);
      console.crt.ClrScr();
      door::ShowFreshPage(ctx);
      console.crt.Flush();
      console.crt.SetSink(&utf8);
      console.crt.Flush();
      console.crt.SetSink(&console.sink);

      FUZZ_CHECK(!torn && !tooMany && !foreign, "a list file that is not whole records of at most 120 was shown");
      FUZZ_CHECK(list.Count() == static_cast<int>(records));
      FUZZ_CHECK(list.entries.size() == records);
      std::vector<std::string> shown;
      for (const auto& r : list.entries) shown.push_back(KeyOf(r));
      std::vector<std::string> sorted = shown;
      std::sort(sorted.begin(), sorted.end());
      FUZZ_CHECK(sorted == fileRecords, "the list is not the file's records");
      auto less = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
          return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
        });
      };
      for (std::size_t k = 1; k < list.entries.size(); ++k)
        FUZZ_CHECK(!less(list.entries[k].name.Str(), list.entries[k - 1].name.Str()), "the list is not sorted by name");

      const platform::ScreenGrid& g = console.crt.Screen();
      pages = records == 0 ? 1 : list::PagesFor(static_cast<int>(records));
      FUZZ_CHECK(ctx.page.count == pages);
      int first = (page - 1) * list::kEntriesPerPage + 1;
      int last = std::min(page * list::kEntriesPerPage, static_cast<int>(records));
      int row = 8;
      for (int i = first; i <= last; ++i) CheckEntryRow(g, row++, i, list.Entry(i));
      // The footer right below, then nothing.
      FUZZ_CHECK(g.At(2, row).ch == 0xD4, "bottom frame not below the entries");
      std::string footer = " Page: " + std::to_string(page) + " of " + std::to_string(pages);
      FUZZ_CHECK(Field(g, row + 1, 1, footer.size()) == footer, "footer row");
      for (int r = row + 2; r <= 25; ++r)
        for (int c = 1; c <= 80; ++c) FUZZ_CHECK(g.At(c, r).ch == ' ', "drawn below the footer");
      // Row 4 shows the board name as stored, every byte a glyph.
      std::string title = boardName + " BBS has the following numbers on file:";
      int at = (80 - static_cast<int>(title.size())) / 2 + 1;
      FUZZ_CHECK(Field(g, 4, at, title.size()) == Shown(title), "board name row");
    } while (++page <= pages);
  } catch (const platform::HaltSignal& halt) {
    if (tooMany) {
      FUZZ_CHECK(halt.code == 1, "a list past 120 entries must end with code 1");
    } else {
      FUZZ_CHECK(torn || foreign, "the loader ended the program on a whole file of sane records");
      FUZZ_CHECK(halt.code == 100, "a torn or foreign list must end with read error 100");
    }
    FUZZ_CHECK(page == 1);
  }
  return 0;
}
