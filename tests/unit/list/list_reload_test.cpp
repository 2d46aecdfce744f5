// The page reads the list again at every key; a reading kept from before must
// never hide a change another node made, however it was made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "list/bbs_list.h"
#include "support/board_list.h"
#include "support/temp_dir.h"

using namespace dialdex;

namespace {

void Put(const std::string& path, const std::string& bytes, std::ios::openmode mode = std::ios::trunc) {
  std::ofstream(path, std::ios::binary | std::ios::out | mode) << bytes;
}

// The count and the first name, as the page would show them.
std::string Shown(const std::string& dataDir) {
  list::BbsList list;
  list::Load(list, dataDir);
  if (list.Count() == 0) return "0";
  return std::to_string(list.Count()) + " " + std::string(list.Entry(1).name.chars.data(), list.Entry(1).name.Size());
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

}  // namespace
