// The page reads the list again at every key; a reading kept from before must
// never hide a change another node made, however it was made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "list/bbs_list.h"
#include "support/board_list.h"
#include "support/temp_dir.h"

using namespace dialdex;

namespace {

void Put(const std::string& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(path, std::ios::binary | std::ios::out | mode) << bytes;
}

// The count and the first name, as Load gives them; the page's sorted list
// must be that reading sorted.
std::string Shown(const std::string& dataDir) {
  list::BbsList list, sorted;
  list::Load(list, dataDir);
  list::LoadSorted(sorted, dataDir);
  if (list.Count() == 0) return sorted.Count() == 0 ? "0" : "sorted differs";
  const std::string shown = std::to_string(list.Count()) + " " + list.Entry(1).name.Str();
  list::Sort(list, 1, static_cast<std::uint16_t>(list.Count()));
  return list.entries == sorted.entries ? shown : "sorted differs";
}

std::vector<list::BbsRecord> Boards(std::initializer_list<const char*> names) {
  std::vector<list::BbsRecord> records;
  int phone = 0;
  for (const char* name : names) {
    records.emplace_back();
    records.back().name.Assign(name);
    records.back().phone.Assign(std::to_string(++phone));
  }
  return records;
}

std::string Bytes(const std::vector<list::BbsRecord>& records) {
  return std::string(reinterpret_cast<const char*>(records.data()), records.size() * list::kBbsRecordSize);
}

TEST(ListReload, EveryKindOfChangeShowsAtTheNextReading) {
  struct Case {
    const char* what;
    std::function<void(const std::string& file)> change;
    const char* first;
  };
  const std::string other = test_support::BoardListBytes(3).substr(list::kBbsRecordSize);  // BOARD 002 first
  const Case cases[] = {
      {"a rewrite renamed over the name",
       [&](const std::string& f) {
         Put(f + ".new", other);
         std::filesystem::rename(f + ".new", f);
       },
       "2 BOARD 002"},
      {"the same size written in place",
       [&](const std::string& f) { Put(f, other + std::string(list::kBbsRecordSize, '\0'), std::ios::in); },
       "3 BOARD 002"},
      {"grown in place", [&](const std::string& f) { Put(f, other, std::ios::app); }, "5 BOARD 001"},
      {"emptied", [](const std::string& f) { Put(f, ""); }, "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir board("reload");
    const std::string file = board / "DIALDEX.DAT";
    Put(file, test_support::BoardListBytes(3));
    // Old enough that its reading is kept, as a list nobody touched is.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    ASSERT_EQ(Shown(board.Prefix()), "3 BOARD 001");
    ASSERT_EQ(Shown(board.Prefix()), "3 BOARD 001");  // from the kept reading
    c.change(file);
    EXPECT_EQ(Shown(board.Prefix()), c.first);
  }
}

// The page's order kept with a reading is the order Load and Sort give, equal
// names included; a list changed in memory since (an edit not saved) gets it
// back, and another node's rewrite is sorted afresh.
TEST(ListReload, TheSortedOrderKeptWithAReadingIsTheSortOfThatReading) {
  test_support::TempDir board("reload");
  const std::string file = board / "DIALDEX.DAT";
  Put(file, Bytes(Boards({"ZULU", "ALPHA", "MIKE", "ALPHA", "BRAVO", "ZULU", "ALPHA"})));
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // old enough to be kept
  list::BbsList expected;
  list::Load(expected, board.Prefix());
  list::Sort(expected, 1, static_cast<std::uint16_t>(expected.Count()));

  list::BbsList shown;
  for (int page = 0; page < 3; ++page) {  // sorted, then from the kept order
    list::LoadSorted(shown, board.Prefix());
    ASSERT_EQ(Bytes(shown.entries), Bytes(expected.entries)) << "page " << page;
  }
  shown.Entry(1).name.Assign("CHANGED IN MEMORY");
  list::LoadSorted(shown, board.Prefix());
  EXPECT_EQ(Bytes(shown.entries), Bytes(expected.entries)) << "the reading's order given back";
  list::BbsList fileOrder;
  list::Load(fileOrder, board.Prefix());
  EXPECT_EQ(fileOrder.Entry(1).name.Str(), "ZULU") << "Load still gives file order";

  Put(file + ".new", Bytes(Boards({"YANKEE", "CHARLIE"})));
  std::filesystem::rename(file + ".new", file);
  list::LoadSorted(shown, board.Prefix());
  ASSERT_EQ(shown.Count(), 2);
  EXPECT_EQ(shown.Entry(1).name.Str(), "CHARLIE");
  EXPECT_EQ(shown.Entry(2).name.Str(), "YANKEE");
}

}  // namespace
