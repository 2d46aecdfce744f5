// The whole door in-process: an arbitrary list file, door configuration and
// host files, driven by arbitrary keys, in a fresh directory per run.
//
// Input: two bytes (little-endian) giving the length of the keys, the keys,
// then the rest read field by field for the files.
//
// Properties: whenever the list file changes (looked at before every key the
// door reads, and at the end) it is whole records, 1 to 120 of them, and
// every record is one the door read (carried as it was) or one the door made
// (every text within its capacity, nothing after it); no byte of data reaches
// the terminal as a control character (the real renderer's bytes are checked
// at every flush); USER.SL2 and CONFIG.SL2 keep their bytes and NODES.SL2
// only gains zero records; no stray files are left; the door ends by
// returning or through Halt, never by another exception.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "door/door.h"
#include "fuzz_support.h"
#include "host/console_link.h"
#include "list/bbs_list.h"
#include "list/bbs_record.h"
#include "platform/pc/halt.h"
#include "present_host/host_file_images.h"

using namespace dialdex;

namespace {

constexpr std::size_t kCaps[13] = {25, 13, 25, 10, 20, 25, 25, 65, 65, 25, 10, 25, 25};

std::string Record(FuzzedDataProvider& in, int i) {
  std::string r;
  const bool wild = in.ConsumeIntegralInRange(0, 3) == 3;
  for (std::size_t f = 0; f < 13; ++f) {
    std::string text;
    if (wild) {
      text = in.ConsumeRandomLengthString(kCaps[f] + 4);
    } else {
      text = (f == 0 ? "BOARD " : "F") + std::to_string(i * 7 % 31);
    }
    std::size_t n = std::min(text.size(), kCaps[f]);
    std::uint8_t length = static_cast<std::uint8_t>(n);
    // A length byte within the field reads as the text it says; one past the
    // field is a foreign file (error 100) and ends the door at once, so it
    // comes rarely, to leave the rest of the door reachable.
    if (wild && in.ConsumeIntegralInRange(0, 7) == 7)
      length = in.ConsumeIntegralInRange(0, 63) == 63 ? in.ConsumeIntegral<std::uint8_t>()
                                                      : static_cast<std::uint8_t>(in.ConsumeIntegralInRange<std::size_t>(0, kCaps[f]));
    r += static_cast<char>(length);
    r += text.substr(0, n);
    r += std::string(kCaps[f] - n, '\0');
  }
  return r;
}

std::string CfgValue(FuzzedDataProvider& in, std::size_t max) {
  std::string v = in.ConsumeRandomLengthString(max);
  std::string out;
  for (char c : v)
    if (c != '\r' && c != '\x1A') out += c;
  return out;
}

// Whole records, every one known or well made.
class ListWatch {
 public:
  ListWatch(std::string path, const std::string& initial) : path_(std::move(path)), last_(initial) {
    for (std::size_t k = 0; k + list::kBbsRecordSize <= initial.size(); k += list::kBbsRecordSize)
      known_.insert(initial.substr(k, list::kBbsRecordSize));
  }
  void Check() {
    struct stat st {};
    if (stat(path_.c_str(), &st) != 0) {
      FUZZ_CHECK(last_.empty() && missing_, "the list file went");
      return;
    }
    missing_ = false;
    if (static_cast<std::size_t>(st.st_size) == last_.size() && st.st_mtim.tv_sec == mtime_.tv_sec &&
        st.st_mtim.tv_nsec == mtime_.tv_nsec && st.st_ino == inode_)
      return;
    mtime_ = st.st_mtim;
    inode_ = st.st_ino;
    std::string now = fuzz::ReadFileBytes(path_);
    if (now == last_) return;
    FUZZ_CHECK(now.size() % list::kBbsRecordSize == 0, "list file is not whole records");
    const std::size_t count = now.size() / list::kBbsRecordSize;
    FUZZ_CHECK(count >= 1 && count <= static_cast<std::size_t>(list::kMaxEntries), "list file count " + std::to_string(count));
    for (std::size_t k = 0; k < count; ++k) {
      std::string r = now.substr(k * list::kBbsRecordSize, list::kBbsRecordSize);
      if (known_.count(r)) continue;
      std::size_t at = 0;
      for (std::size_t cap : kCaps) {
        auto length = static_cast<std::uint8_t>(r[at]);
        FUZZ_CHECK(length <= cap, "a record the door made has a text past its capacity");
        for (std::size_t b = at + 1 + length; b < at + 1 + cap; ++b)
          FUZZ_CHECK(r[b] == '\0', "a record the door made has bytes after a text");
        at += 1 + cap;
      }
      known_.insert(r);
    }
    last_ = std::move(now);
  }
  void SetMissing() { missing_ = true; }
  // Another node rewrote the file (whole, as the door does): its records
  // count as known from now on.
  void OtherNodeWrote(const std::string& bytes) {
    fuzz::WriteFileBytes(path_ + ".other", bytes);
    std::filesystem::rename(path_ + ".other", path_);
    for (std::size_t k = 0; k + list::kBbsRecordSize <= bytes.size(); k += list::kBbsRecordSize)
      known_.insert(bytes.substr(k, list::kBbsRecordSize));
    last_ = bytes;
    missing_ = false;
    mtime_ = {};
  }
  const std::string& Last() const { return last_; }

 private:
  std::string path_;
  std::string last_;
  std::set<std::string> known_;
  struct timespec mtime_ {};
  ino_t inode_ = 0;
  bool missing_ = false;
};

// The scripted keyboard, with a look at the list file before every key.
// What another node does to the list file, before the door reads key `at`.
struct OtherNode {
  std::size_t at = 0;
  int action = 0;  // 0 append, 1 drop the last, 2 drop the first, 3 reverse, 4 replace one
  std::string record;
};

class WatchedKeys : public platform::KeySource {
 public:
  WatchedKeys(std::string_view keys, ListWatch& watch, std::vector<OtherNode> others)
      : keys_(keys), watch_(watch), others_(std::move(others)) {}
  std::optional<std::uint8_t> NextByte(int timeoutMs) override {
    watch_.Check();
    for (const OtherNode& o : others_)
      if (o.at == read_) Interfere(o);
    ++read_;
    return keys_.NextByte(timeoutMs);
  }

 private:
  void Interfere(const OtherNode& o) {
    const std::string& now = watch_.Last();
    // Another node only ever writes what the door accepts: whole records, 1 to 120.
    if (now.size() % list::kBbsRecordSize != 0) return;
    std::vector<std::string> records;
    for (std::size_t k = 0; k < now.size(); k += list::kBbsRecordSize) records.push_back(now.substr(k, list::kBbsRecordSize));
    switch (o.action) {
      case 0: records.push_back(o.record); break;
      case 1: if (!records.empty()) records.pop_back(); break;
      case 2: if (!records.empty()) records.erase(records.begin()); break;
      case 3: std::reverse(records.begin(), records.end()); break;
      default: if (!records.empty()) records[o.record.size() % records.size()] = o.record; break;
    }
    if (records.empty() || records.size() > static_cast<std::size_t>(list::kMaxEntries)) return;
    std::string bytes;
    for (const std::string& r : records) bytes += r;
    watch_.OtherNodeWrote(bytes);
  }

  test_support::ScriptedKeys keys_;
  ListWatch& watch_;
  std::vector<OtherNode> others_;
  std::size_t read_ = 0;
};

void CheckNodes(const std::string& before, const std::string& after) {
  FUZZ_CHECK(after.size() >= before.size(), "NODES.SL2 shrank");
  const std::size_t whole = before.size() / host::kNodeRecordSize * host::kNodeRecordSize;
  FUZZ_CHECK(after.compare(0, whole, before, 0, whole) == 0, "a record of NODES.SL2 was overwritten");
  for (std::size_t i = whole; i < after.size(); ++i)
    if (after[i] != '\0') FUZZ_CHECK(i < before.size() && after[i] == before[i], "NODES.SL2 gained non-zero bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t keyLength = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  keyLength = std::min<std::size_t>(keyLength, 3000);
  const std::string keys(reinterpret_cast<const char*>(data + 2), keyLength);
  FuzzedDataProvider in(data + 2 + keyLength, size - 2 - keyLength);

  test_support::TempDir dir{"fuzz"};
  const platform::Charset charset = in.ConsumeBool() ? platform::Charset::kUtf8 : platform::Charset::kCp437;

  // DIALDEX.DAT
  std::string list;
  bool listMissing = false;
  // Out of input, every choice reads as 0: the usual case.
  switch (in.ConsumeIntegralInRange(0, 7)) {
    case 7: listMissing = true; break;
    case 6: list = in.ConsumeRandomLengthString(4000); break;
    case 5: {
      int n = in.ConsumeIntegralInRange(110, 122);
      for (int i = 1; i <= n; ++i) list += Record(in, i);
      break;
    }
    default: {
      int n = (in.ConsumeIntegralInRange(0, 24) + 3) % 25;
      for (int i = 1; i <= n; ++i) list += Record(in, i);
      break;
    }
  }
  if (!listMissing) fuzz::WriteFileBytes(dir / "DIALDEX.DAT", list);

  // dialdex.cfg: the directories stay in the scratch directory.
  const int cfgMode = in.ConsumeIntegralInRange(0, 15);
  if (cfgMode != 15) {
    // A directory: the scratch directory, the working directory (the same),
    // or any text without separators or a drive, so relative to it.
    auto directory = [&] {
      switch (in.ConsumeIntegralInRange(0, 7)) {
        case 6: return std::string();
        case 7: {
          std::string v = CfgValue(in, 20);
          for (char& c : v)
            if (c == '/' || c == '\\' || c == ':') c = '_';
          return v;
        }
        default: return dir.Prefix();
      }
    };
    std::string cfg;
    cfg += directory() + "\r\n";
    cfg += directory() + "\r\n";
    for (int i = 0; i < 3; ++i) cfg += CfgValue(in, 40) + "\r\n";
    cfg += directory() + "\r\n";
    cfg += directory() + "\r\n";
    cfg += CfgValue(in, 8) + "\r\n";
    cfg += CfgValue(in, 40) + "\r\n";
    cfg += (in.ConsumeBool() ? std::to_string(in.ConsumeIntegral<std::int16_t>()) : CfgValue(in, 5)) + "\r\n";
    if (cfgMode == 14) cfg.resize(in.ConsumeIntegralInRange<std::size_t>(0, cfg.size()));
    fuzz::WriteFileBytes(dir / "dialdex.cfg", cfg);
  }

  // The host's files.
  if (in.ConsumeIntegralInRange(0, 5) != 5) {
    present_host::StandInHostFiles v;
    v.boardName = in.ConsumeRandomLengthString(40);
    std::string name = in.ConsumeRandomLengthString(40);
    // Mostly ordinary levels; sometimes any 16-bit value.
    std::int16_t level = in.ConsumeIntegralInRange(0, 7) == 7 ? in.ConsumeIntegral<std::int16_t>()
                                                              : in.ConsumeIntegralInRange<std::int16_t>(0, 255);
    v.users = {present_host::StandInUser{name, level, in.ConsumeIntegralInRange<std::int16_t>(0, 255)}};
    v.ansi = in.ConsumeIntegralInRange(0, 15) == 15 ? 0 : 1;
    v.timeLimit = in.ConsumeIntegralInRange(0, 7) == 7 ? in.ConsumeIntegral<std::int16_t>() : 999;
    v.nodeCount = in.ConsumeIntegralInRange<std::int16_t>(1, 3);
    v.node = in.ConsumeIntegralInRange<std::int16_t>(1, 3);
    v.nodeRecords = in.ConsumeIntegralInRange(-1, 4);
    v.flagA = in.ConsumeBool();
    v.statusFg = in.ConsumeIntegral<std::uint8_t>();
    v.statusBg = in.ConsumeIntegral<std::uint8_t>();
    if (in.ConsumeIntegralInRange(0, 7) == 7) v.userRecordNumber = in.ConsumeIntegralInRange(0, 3);
    if (!present_host::WriteHostFiles(dir.Path(), "", v)) fuzz::Fail("writing host files");
  }
  // The door reads the real clock; these two bytes once set a fake one and
  // are still taken so that the corpus keeps its meaning.
  (void)in.ConsumeIntegralInRange<std::uint8_t>(0, 23);
  (void)in.ConsumeIntegralInRange<std::uint8_t>(0, 59);
  // A resident host carrying the console to the caller, or none.
  const bool resident = in.ConsumeIntegralInRange(0, 3) != 0;
  // Other nodes changing the list between the door's key reads.
  std::vector<OtherNode> others;
  for (int n = in.ConsumeIntegralInRange(0, 3); n > 0 && in.remaining_bytes() > 0; --n) {
    OtherNode o;
    o.at = in.ConsumeIntegralInRange<std::size_t>(0, keyLength);
    o.action = in.ConsumeIntegralInRange(0, 4);
    o.record = Record(in, in.ConsumeIntegralInRange(1, 40));
    others.push_back(std::move(o));
  }

  const auto before = fuzz::Snapshot(dir.Path());
  ListWatch watch(dir / "DIALDEX.DAT", list);
  if (listMissing) watch.SetMissing();
  {
    test_support::ScopedCwd cwd(dir.Path());
    WatchedKeys keyboard(keys, watch, std::move(others));
    fuzz::RenderSink sink(charset);
    platform::Crt crt(keyboard, &sink, platform::CrtOptions{[](int) {}});
    host::ConsoleLink console;
    if (resident) console.CarryConsole(crt);
    try {
      door::Door d(crt, "", door::ReadStartUpConfig(), nullptr, nullptr, &console);
      d.Run();
    } catch (const platform::HaltSignal& h) {
      FUZZ_CHECK(h.code != 0, "Halt(0)");
    }
    crt.Flush();
    if (std::getenv("DOOR_FUZZ_DEBUG")) {
      // For looking at what a seed reaches: the last screen.
      for (int r = 1; r <= 25; ++r) {
        std::string row;
        for (int c = 1; c <= 80; ++c) row += static_cast<char>(crt.Screen().At(c, r).ch);
        std::fprintf(stderr, "%2d|%s\n", r, row.c_str());
      }
    }
  }
  watch.Check();
  if (std::getenv("DOOR_FUZZ_DEBUG"))
    std::fprintf(stderr, "list file: %zu bytes\n", fuzz::ReadFileBytes(dir / "DIALDEX.DAT").size());

  const auto after = fuzz::Snapshot(dir.Path());
  for (const auto& [name, bytes] : after) {
    auto it = before.find(name);
    if (it == before.end()) {
      // The list, its lock, and the text list and the List command's lock
      // (made under the archive directory's name, which may be any text).
      const std::string_view file = name;
      auto endsWith = [file](std::string_view tail) {
        return file.size() >= tail.size() && file.substr(file.size() - tail.size()) == tail;
      };
      FUZZ_CHECK(file == "DIALDEX.DAT" || file == "DIALDEX.LCK" || endsWith("BBSLIST.TXT") || endsWith("BBSLIST.LCK"),
                 "stray file: " + name);
      continue;
    }
    if (name == "NODES.SL2") CheckNodes(it->second, bytes);
    else if (name == "USER.SL2" || name == "CONFIG.SL2" || name == "dialdex.cfg")
      FUZZ_CHECK(bytes == it->second, "changed: " + name);
  }
  for (const auto& [name, bytes] : before) FUZZ_CHECK(after.count(name) == 1, "file went: " + name);
  return 0;
}
