// How long one change holds the list lock on a full list: Add onto 119
// entries (reaching 120), Edit and Kill on 120. Each change is timed from
// before the lock is taken to after it is let go, so the figure is the hold
// time plus one uncontended lock and unlock, shown on its own in the last row.
// The list is rewritten whole and synced (file and directory) inside the
// lock, so the figures are mostly the disk's.
//
//   list_lock_bench [directory] [runs]   (default: a fresh directory under /tmp, 300)
#include <stdlib.h>
#include <sys/vfs.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "list/bbs_list.h"
#include "list/list_lock.h"
#include "support/temp_dir.h"

using namespace dialdex;

namespace {

using Clock = std::chrono::steady_clock;

list::BbsRecord Board(int i) {
  char text[32];
  list::BbsRecord r;
  std::snprintf(text, sizeof text, "BOARD %03d", i);
  r.name.Assign(text);
  std::snprintf(text, sizeof text, "(555)010-%04d", i);
  r.phone.Assign(text);
  r.sysop.Assign("SOME SYSOP");
  r.location.Assign("TESTVILLE, ON.");
  r.comment1.Assign("A COMMENT LINE OF SOME LENGTH, AS CALLERS TEND TO WRITE THEM");
  return r;
}

// Puts the list file back to `count` boards, outside any timing.
void Reset(const std::string& dir, int count) {
  std::string bytes;
  for (int i = count; i >= 1; --i) {
    const list::BbsRecord r = Board(i);
    bytes.append(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
  }
  std::ofstream(list::ListFileName(dir), std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                                             static_cast<std::streamsize>(bytes.size()));
}

// The list as a node shows it: loaded and sorted.
list::BbsList Shown(const std::string& dir) {
  list::BbsList list;
  list::Load(list, dir);
  list::Sort(list, 1, static_cast<std::uint16_t>(list.Count()));
  return list;
}

struct Figures {
  const char* change;
  int entries;
  std::vector<double> ms;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const std::size_t at = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
  return v[at];
}

// Times `change` `runs` times, `prepare` run untimed before each.
Figures Time(const char* name, int entries, int runs, const std::function<void()>& prepare,
             const std::function<bool()>& change) {
  Figures f{name, entries, {}};
  for (int i = 0; i < runs; ++i) {
    prepare();
    const auto start = Clock::now();
    const bool done = change();
    const auto end = Clock::now();
    if (!done) {
      std::fprintf(stderr, "%s refused on run %d\n", name, i);
      std::exit(1);
    }
    f.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  return f;
}

const char* FileSystem(const std::string& dir) {
  struct statfs s;
  if (statfs(dir.c_str(), &s) != 0) return "?";
  switch (static_cast<unsigned long>(s.f_type)) {
    case 0x01021994UL: return "tmpfs";
    case 0xEF53UL: return "ext2/3/4";
    case 0x58465342UL: return "xfs";
    case 0x9123683EUL: return "btrfs";
    case 0x794C7630UL: return "overlayfs";
    default: return "other";
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Without a directory given, a temporary one that goes with the run.
  std::optional<dialdex::test_support::TempDir> temp;
  if (argc <= 1) temp.emplace("lockbench");
  std::string dir = argc > 1 ? argv[1] : temp->Path();
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 300;
  if (dir.back() != '/') dir += '/';
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> pick(1, list::kMaxEntries);

  std::vector<Figures> table;

  int serial = 0;
  table.push_back(Time(
      "Add", list::kMaxEntries - 1, runs, [&] { Reset(dir, list::kMaxEntries - 1); },
      [&] {
        list::BbsRecord r = Board(500);
        r.name.Assign("NEW BOARD " + std::to_string(++serial));
        return list::AppendEntries(dir, {r}) == 1;
      }));

  list::BbsList shown;
  int k = 0;
  table.push_back(Time(
      "Edit", list::kMaxEntries, runs,
      [&] {
        if (serial++ % 50 == 0) Reset(dir, list::kMaxEntries);  // now and then, from the plain list again
        shown = Shown(dir);
        k = pick(rng);
      },
      [&] {
        list::BbsRecord after = shown.Entry(k);
        after.sysop.Assign("EDITED " + std::to_string(serial));
        return list::ReplaceMatching(dir, shown.Entry(k), after, shown);
      }));

  table.push_back(Time(
      "Kill", list::kMaxEntries, runs,
      [&] {
        Reset(dir, list::kMaxEntries);
        shown = Shown(dir);
        k = pick(rng);
      },
      [&] { return list::KillMatching(dir, shown, k); }));

  table.push_back(Time(
      "lock only", 0, runs, [] {},
      [&] {
        list::ListFileLock lock(dir);
        return true;
      }));

  std::printf("List lock hold time, %d runs each, in %s (%s)\n\n", runs, dir.c_str(), FileSystem(dir));
  std::printf("%-10s %8s %12s %12s %12s\n", "change", "on file", "median ms", "p90 ms", "worst ms");
  for (const Figures& f : table) {
    std::printf("%-10s %8d %12.3f %12.3f %12.3f\n", f.change, f.entries, Percentile(f.ms, 0.5),
                Percentile(f.ms, 0.9), *std::max_element(f.ms.begin(), f.ms.end()));
  }

  return 0;
}
