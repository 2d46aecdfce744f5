/*
 * Drives several doors on one shared list and judges the list file while they run. RunNode carries
 * one Node through its life: start the door, wait at a latch for the others, work, quit; a wait
 * that runs out throws and ends up as the failure text. Node finds entries by paging the screen,
 * sends keys, waits for one of several possible screens and reads the rows to learn which came.
 * ListWatcher re-reads the file on its own thread and compares each image with earlier ones; its
 * mutex guards the required names and the problems.
 */
#include "e2e/harness/multinode_support.h"

#include <cstdio>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "list/record_fields.h"

namespace dialdex::e2e {

using list::BbsRecord;
using list::kBbsRecordSize;

namespace {

// ListProblem reports a file holding more records than this.
constexpr int kMaxRecords = 120;
// Generous: on a small machine ten doors and the reader share two cores.
constexpr int kPatienceMs = 30000;

// These are searched for within a screen row, so they must match the door's wording exactly; a
// text that differs is not found and the wait runs out.
constexpr std::string_view kFullText = "Maximum Number of Entries has been reached.  Press Any Key..";
constexpr std::string_view kSomeNotAddedText = "The list is full.  Some entries were not added.  Press Any Key..";
constexpr std::string_view kNotSavedText = "Another caller changed that entry.  Changes NOT saved.  Press Any Key..";
constexpr std::string_view kNotKilledText = "Another caller changed that entry.  Nothing was killed.  Press Any Key..";
constexpr std::string_view kOnFileText = "That BBS is already on file.  Press Any Key..";

// Byte order, a prefix first: the order the door sorts its list in.
bool NameLess(const std::string& a, const std::string& b) {
  // Plain char may be signed, which would put bytes from 0x80 up before the letters; the casts
  // keep byte order. Locate picks its paging direction by this order, so it has to agree with the
  // door's.
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
  });
}

// A screen row as its 80 glyphs.
std::vector<std::string> Glyphs(const std::string& utf8) {
  // Screen columns are counted in glyphs, not bytes. The lead byte gives the length: 0xE2 starts a
  // 3-byte glyph, so a frame character takes one slot in the result just as a letter does.
  std::vector<std::string> out;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t n = 1;
    const auto lead = static_cast<unsigned char>(utf8[i]);
    if (lead >= 0xF0) n = 4;
    else if (lead >= 0xE0) n = 3;
    else if (lead >= 0xC0) n = 2;
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// What the list page shows: its entry lines (number, name) and its footer.
struct PageShown {
  std::vector<std::pair<int, std::string>> entries;
  int page = 0;
  int pages = 0;
};

// Reads the screen as it stands, without waiting, so the page must already be drawn. A page of 0
// in the result means that no footer could be read.
PageShown ReadPage(PtySession& s) {
  static const std::string bar = Cp437ToUtf8("\xB3");
  PageShown shown;
  for (int row = 8; row <= 17; ++row) {
    const std::vector<std::string> g = Glyphs(s.RowText(row));
    // An entry line has the frame's bar at glyphs 1 and 77; the first row without both ends the
    // entries.
    if (g.size() < 80 || g[1] != bar || g[77] != bar) break;
    std::string number, name;
    for (int c = 3; c < 9 && g[c] != " "; ++c) number += g[c];
    // The name takes 25 glyphs, 9 to 33, and is padded with blanks, which Trim takes off so that
    // it compares equal to the name that was typed.
    for (int c = 9; c < 34; ++c) name += g[c];
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) break;
    shown.entries.emplace_back(std::stoi(number), Trim(name));
  }
  // The footer's row is searched for rather than fixed, from row 9 to row 21.
  for (int row = 9; row <= 21; ++row) {
    const std::string text = s.RowText(row);
    const std::size_t at = text.find(" Page: ");
    if (at == std::string::npos) continue;
    int page = 0, pages = 0;
    if (std::sscanf(text.c_str() + at, " Page: %d of %d", &page, &pages) == 2) {
      shown.page = page;
      shown.pages = pages;
    }
    break;
  }
  return shown;
}

// A function-local static is initialized once even when several node threads arrive together, so
// they all lock the same mutex.
std::mutex& LaunchMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

// ---- The list file ----

BbsRecord MakeBoard(const std::string& name, const std::string& phone) {
  BbsRecord r;
  r.name.Assign(name);
  r.phone.Assign(phone);
  return r;
}

std::string ListBytes(const std::vector<BbsRecord>& records) {
  std::string bytes;
  for (const auto& r : records) bytes.append(reinterpret_cast<const char*>(&r), kBbsRecordSize);
  return bytes;
}

// Returns the first problem found, or an empty string for a sound image. The size is checked
// first, so the record loop below stays within the bytes.
std::string ListProblem(std::string_view bytes) {
  if (bytes.size() % kBbsRecordSize != 0)
    return "torn: " + std::to_string(bytes.size()) + " bytes is no whole number of records";
  const std::size_t count = bytes.size() / kBbsRecordSize;
  // An empty file passes the whole-records test above, since 0 divides evenly, so it needs a check
  // of its own.
  if (count == 0) return "no records at all";
  if (count > static_cast<std::size_t>(kMaxRecords)) return std::to_string(count) + " records, more than 120";
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view record = bytes.substr(i * kBbsRecordSize, kBbsRecordSize);
    for (const list::RecordField& field : list::RecordFields()) {
      // The byte at a field's offset holds the length of its text. With a capacity of 25, a length
      // of 25 passes and 26 is reported.
      const auto length = static_cast<unsigned char>(record[field.offset]);
      if (length > field.capacity)
        return "record " + std::to_string(i + 1) + ": " + std::string(field.key) + " length " +
               std::to_string(length) + " past its " + std::to_string(field.capacity);
    }
  }
  return {};
}

// The division drops a partial record at the end, so a torn file has to be caught by ListProblem
// beforehand.
std::vector<BbsRecord> RecordsOf(std::string_view bytes) {
  std::vector<BbsRecord> records(bytes.size() / kBbsRecordSize);
  if (!records.empty()) std::memcpy(records.data(), bytes.data(), records.size() * kBbsRecordSize);
  return records;
}

std::vector<std::string> NamesOf(const std::vector<BbsRecord>& records) {
  std::vector<std::string> names;
  for (const auto& r : records) names.push_back(r.name.Str());
  return names;
}

// Pads with zeros but does not cut: Num(7, 3) is "007" and Num(1234, 3) is "1234".
std::string Num(int value, int width) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*d", width, value);
  return text;
}

// The zero padding makes byte order the same as number order up to 999, so BASE 009 sorts before
// BASE 010.
std::string BaseName(int i) { return "BASE " + Num(i, 3); }

std::vector<list::BbsRecord> BaseBoards(int count) {
  std::vector<list::BbsRecord> boards;
  for (int i = 1; i <= count; ++i) boards.push_back(MakeBoard(BaseName(i), "100-" + Num(i, 4)));
  return boards;
}

// Both ends are included; first greater than last gives an empty set.
std::set<std::string> BaseNames(int first, int last) {
  std::set<std::string> names;
  for (int i = first; i <= last; ++i) names.insert(BaseName(i));
  return names;
}

test_support::TempDir MakeBoardDir(const std::vector<BbsRecord>& records) {
  test_support::TempDir dir{"e2e"};
  WriteFile(dir / "dialdex.cfg", std::string(10, '\n'));
  WriteFile(dir / "DIALDEX.DAT", ListBytes(records));
  return dir;
}

// ---- The reader ----

ListWatcher::ListWatcher(std::string listPath) : path_(std::move(listPath)) {
  // The thread starts in the constructor's body, when every member is already constructed, because
  // Run uses them at once.
  thread_ = std::thread([this] { Run(); });
}

ListWatcher::~ListWatcher() { Stop(); }

// Can be called more than once, and the destructor calls it again: after the first join the thread
// is no longer joinable. When it returns, the reader has finished its last pass.
void ListWatcher::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Replaces the whole set instead of adding to it. A pass already under way keeps the copy it took,
// so the new names count from the next pass on.
void ListWatcher::Require(std::set<std::string> names) {
  std::lock_guard<std::mutex> hold(mutex_);
  required_ = std::move(names);
}

std::vector<std::string> ListWatcher::Problems() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return problems_;
}

// Takes the mutex itself, so it must not be called with the mutex held. Only the first ten
// problems are kept.
void ListWatcher::Note(std::string problem) {
  std::lock_guard<std::mutex> hold(mutex_);
  if (problems_.size() < 10) problems_.push_back("read " + std::to_string(reads_) + ": " + std::move(problem));
}

void ListWatcher::Run() {
  while (!stop_) {
    // The names that must be there are taken before the file is opened: a
    // file read before a later Require need not hold that round's names.
    std::set<std::string> required;
    {
      std::lock_guard<std::mutex> hold(mutex_);
      required = required_;
    }
    // One open, read to its end: one file, old or new, as a redraw reads it.
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      Note(std::string("cannot open the list: ") + std::strerror(errno));
    } else {
      std::string bytes;
      char chunk[8192];
      for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n > 0) {
          bytes.append(chunk, static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
          continue;
        } else {
          if (n < 0) Note(std::string("read failed: ") + std::strerror(errno));
          break;
        }
      }
      ::close(fd);
      Check(bytes, required);
    }
    ++reads_;
    // Paced, so that on two cores the doors keep most of the machine.
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

// Compares one image with the required names and with what earlier images held. An unsound image
// returns early and leaves seen_ untouched, otherwise its names would count as gone and the next
// good read would report them as come back.
void ListWatcher::Check(const std::string& bytes, const std::set<std::string>& required) {
  if (std::string problem = ListProblem(bytes); !problem.empty()) {
    Note(problem);
    return;
  }
  const std::vector<std::string> names = NamesOf(RecordsOf(bytes));
  most_ = std::max(most_.load(), static_cast<int>(names.size()));
  std::set<std::string> present;
  for (const auto& n : names)
    if (!present.insert(n).second) Note("\"" + n + "\" twice");
  {
    // The problems are pushed directly here because Note would lock the same mutex again.
    std::lock_guard<std::mutex> hold(mutex_);
    for (const auto& n : required)
      if (!present.count(n) && problems_.size() < 10)
        problems_.push_back("read " + std::to_string(reads_) + ": \"" + n + "\" lost");
  }
  // A name's state is 0 when new, 1 while present and 2 once gone. Present, absent, present in
  // three reads goes 1, 2 and then a problem; the state returns to 1, so each comeback is noted
  // once.
  for (const auto& n : present) {
    int& state = seen_[n];
    if (state == 2) Note("\"" + n + "\" came back after it was gone");
    state = 1;
  }
  for (auto& [name, state] : seen_)
    if (state == 1 && !present.count(name)) state = 2;
}

// ---- One node ----

std::unique_ptr<PtySession> LaunchDoor(const std::string& dir, std::vector<std::pair<std::string, std::string>> env) {
  // Node threads start their doors one at a time; the lock is released as soon as the session
  // object exists.
  std::lock_guard<std::mutex> hold(LaunchMutex());
  return std::make_unique<PtySession>(LaunchOptions{DIALDEX_BIN_DIR "/dialdex", {}, dir, std::move(env)});
}

Node::Node(std::string dir, std::string label) : dir_(std::move(dir)), label_(std::move(label)) {}

// Always throws, and callers rely on that: Locate, for one, has no return after its last call. The
// message carries the screen and the node's log.
void Node::Fail(const std::string& what) {
  throw NodeError(label_ + ": " + what + "\n" + (session_ ? session_->Dump() : std::string("(not started)")) +
                  "this node did:\n" + log_);
}

void Node::Log(const std::string& line) { log_ += "  " + line + "\n"; }

void Node::WaitBar(const std::string& what) {
  Expect(session_->WaitForRow(23, "Command: ", kPatienceMs), "no main bar after " + what);
}

// Returns as soon as either text shows and does not say which; the caller has to look at the row
// afterwards.
void Node::WaitBarOr(int row, std::string_view other, const std::string& what) {
  PtySession& s = *session_;
  Expect(s.WaitUntil(
             [&] {
               return s.RowText(23).find("Command: ") != std::string::npos ||
                      s.RowText(row).find(other) != std::string::npos;
             },
             kPatienceMs),
         what);
}

// Ends on the form or on a refusal, which may stand on row 1 or row 24. The caller must tell them
// apart before typing.
void Node::OpenAddForm() {
  PtySession& s = *session_;
  s.Send("A");
  Expect(s.WaitUntil(
             [&] {
               return s.RowText(20).find("Enter Bulletin Board Name") != std::string::npos ||
                      s.RowText(1).find(kFullText) != std::string::npos ||
                      s.RowText(24).find(kFullText) != std::string::npos;
             },
             kPatienceMs),
         "no Add form");
}

void Node::WaitAfterSave(const std::string& name) {
  PtySession& s = *session_;
  Expect(s.WaitUntil(
             [&] {
               return s.RowText(23).find("Add another BBS?") != std::string::npos ||
                      s.RowText(24).find(kFullText) != std::string::npos;
             },
             kPatienceMs),
         "nothing after saving " + name);
}

void Node::Start() {
  session_ = addressAnswer_ ? LaunchDoor(dir_, {{"DIALDEX_ASK_ADDRESS", "yes"}}) : LaunchDoor(dir_);
  Expect(session_->WaitForRow(23, "Press Any Key...", kPatienceMs), "no welcome screen");
  session_->Send(" ");
  WaitBar("the welcome screen");
}

// The latch must be counted down even when the start fails, or the nodes already waiting on it
// would hang. The exception then goes on to the caller.
void Node::StartAlongside(std::latch& ready) {
  try {
    Start();
  } catch (...) {
    ready.count_down();
    throw;
  }
  ready.arrive_and_wait();
}

void Node::Quit() {
  PtySession& s = *session_;
  s.Send("Q");
  Expect(s.WaitForRow(23, "Are you sure you want to quit?", kPatienceMs), "no quit question");
  s.Send("Y");
  const int code = s.WaitExit(kPatienceMs);
  // A door that ends with any code but 0 is a failure of the node, not just a result.
  Expect(code == 0, "quit ended with " + std::to_string(code));
}

std::string Node::Footer() {
  for (int row = 9; row <= 21; ++row) {
    const std::string text = session_->RowText(row);
    if (text.find(" Page: ") != std::string::npos) return text;
  }
  return {};
}

// Call it only when there is a page in that direction; otherwise the footer stays the same and the
// wait runs out.
void Node::Page(const char* key) {
  PtySession& s = *session_;
  // Taken before the key is sent, since a quick redraw could otherwise be mistaken for the old
  // page.
  const std::string old = Footer();
  s.Send(key);
  // Every page change shows in the footer (the page number, or the page count
  // when the list shrank to one page), and the footer comes before the bar
  // row on the way to the terminal: a new footer with the bar means the whole
  // new page is there.
  Expect(s.WaitUntil(
             [&] {
               const std::string now = Footer();
               return !now.empty() && now != old && s.RowText(23).find("Command: ") != std::string::npos;
             },
             kPatienceMs),
         std::string("no new page after ") + key);
}

// Returns the entry's number and leaves its page on screen, or returns 0 when it is not on the
// list.
int Node::Locate(const std::string& name) {
  // The page on screen is this node's list as last loaded; the entry is on it
  // or on one side of it, by the sort order. Each page is loaded afresh, so
  // the entry may cross a page boundary while we page; turning back again and
  // again means it falls between two pages: it is not on the list.
  int turns = 0;
  const char* last = nullptr;
  for (int tries = 0; tries < 60; ++tries) {
    const PageShown shown = ReadPage(*session_);
    if (shown.page == 0) Fail("no page footer");
    for (const auto& [number, shownName] : shown.entries)
      if (shownName == name) return number;
    // An empty page counts as lying past the entry, so the search turns back towards page 1.
    const bool before = shown.entries.empty() || NameLess(name, shown.entries.front().second);
    const bool after = !shown.entries.empty() && NameLess(shown.entries.back().second, name);
    const char* key = nullptr;
    if (before && shown.page > 1) {
      key = "P";
    } else if (after && shown.page < shown.pages) {
      key = "N";
    } else {
      // The name sorts within this page, or beyond the first or last one, and was not among the
      // lines shown: it is absent.
      return 0;
    }
    // Only a change of direction counts. P, N, P is two turns; the seventh turn gives up.
    if (last != nullptr && key != last && ++turns > 6) return 0;
    last = key;
    Page(key);
  }
  Fail("paging for \"" + name + "\" does not settle");
}

namespace {

constexpr char kAddressQuestion[] = "Internet Address (telnet://host:port):";

// Keys for a whole Add form: name, phone and Enter through the other ten.
std::string FormKeys(const std::string& name, const std::string& phone) {
  return name + "\r" + phone + "\r" + std::string(10, '\r');
}

}  // namespace

// Returns one flag per entry, in order, telling whether it is on the list at the end. A full list
// is an ordinary result with false flags; an unexpected screen throws.
std::vector<bool> Node::Add(const std::vector<std::pair<std::string, std::string>>& entries) {
  PtySession& s = *session_;
  std::vector<bool> entered(entries.size(), false);
  // The door refused the last Add over the title and has not redrawn since:
  // its list is still full, it would refuse again.
  if (s.RowText(1).find(kFullText) != std::string::npos) {
    Log("add: not tried, this node's list is full");
    return entered;
  }
  OpenAddForm();
  if (s.RowText(1).find(kFullText) != std::string::npos) {
    s.Send(" ");  // back to the bar, without a redraw
    // The refusal stays on row 1 after the key, which is how the check at the top recognizes it on
    // the next call.
    Log("add: refused, this node's list is full");
    return entered;
  }
  if (s.RowText(24).find(kFullText) != std::string::npos) {
    s.Send(" ");
    WaitBar("a full list");
    Log("add: refused, the list is full");
    return entered;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    Expect(s.WaitForRow(20, "Enter Bulletin Board Name", kPatienceMs), "no form for " + entries[i].first);
    s.Send(FormKeys(entries[i].first, entries[i].second));
    if (addressAnswer_) {
      Expect(s.WaitForRow(23, kAddressQuestion, kPatienceMs), "no address question for " + entries[i].first);
      // The question is answered for each entry in turn, with what the callback returns for that
      // name and phone.
      s.Send(addressAnswer_(entries[i].first, entries[i].second) + "\r");
    }
    Expect(s.WaitUntil(
               [&] {
                 return s.RowText(23).find("Save Entry?") != std::string::npos ||
                        s.RowText(24).find(kOnFileText) != std::string::npos;
               },
               kPatienceMs),
           "no save question for " + entries[i].first);
    if (s.RowText(24).find(kOnFileText) != std::string::npos) Fail(entries[i].first + " is already on file");
    s.Send("Y");
    // Entered only means that the door took the Y; whether the entry reached the list shows when
    // the Add ends.
    entered[i] = true;
    WaitAfterSave(entries[i].first);
    if (s.RowText(24).find(kFullText) != std::string::npos) {
      s.Send(" ");  // this node's copy is full: the Add ends here
      break;
    }
    // For three entries the answers are Y, Y, N.
    s.Send(i + 1 < entries.size() ? "Y" : "N");
  }
  WaitBarOr(24, kSomeNotAddedText, "no end to the Add");
  // Entered entries count as added unless the door now says that some were refused.
  std::vector<bool> added = entered;
  if (s.RowText(24).find(kSomeNotAddedText) != std::string::npos) {
    s.Send(" ");
    WaitBar("entries refused");
    // Which of them made it: the page shows the list as it now is.
    for (std::size_t i = 0; i < entries.size(); ++i) added[i] = entered[i] && Locate(entries[i].first) != 0;
  }
  for (std::size_t i = 0; i < entries.size(); ++i)
    Log("add " + entries[i].first + (added[i] ? "" : entered[i] ? ": refused at the end" : ": not begun, full"));
  return added;
}

// The prompt passed in stops at "[1-" because the upper bound depends on how long the list is at
// that moment.
void Node::Choose(const std::string& name, const char* key, std::string_view prompt, const std::string& verb) {
  PtySession& s = *session_;
  const int n = Locate(name);
  if (n == 0) Fail("\"" + name + "\" is not on the list to " + verb);
  Log(verb + ": " + name + " is number " + std::to_string(n));
  s.Send(key);
  Expect(s.WaitForRow(23, prompt, kPatienceMs), "no " + verb + " prompt");
  s.Send(std::to_string(n) + "\r");
}

// Returns once the Y is sent, without waiting for the outcome, so a test can act while the door is
// saving. Edit adds the wait.
bool Node::BeginEdit(const std::string& name, const std::string& newName) {
  PtySession& s = *session_;
  Choose(name, "E", "Enter number to edit [1-", "edit");
  // 25 backspaces empty the name field even at its full width. The Enter after the new name and
  // the eleven that follow pass all twelve fields.
  Expect(s.WaitForText("Edit Entry Mode", kPatienceMs), "no edit form");
  // The name field starts with the old name, the cursor after it.
  s.Send(std::string(25, '\b') + newName + "\r" + std::string(11, '\r'));
  if (addressAnswer_) {
    Expect(s.WaitForRow(23, kAddressQuestion, kPatienceMs), "no address question for " + newName);
    s.Send("\r");  // the address it has, whatever it is
  }
  Expect(s.WaitForRow(23, "Save changes?", kPatienceMs), "no save question");
  s.Send("Y");
  return true;
}

bool Node::Edit(const std::string& name, const std::string& newName) {
  PtySession& s = *session_;
  BeginEdit(name, newName);
  WaitBarOr(23, kNotSavedText, "no end to the edit of " + name);
  // The bar without the refusal text means the edit was saved; the refusal waits for a key before
  // the bar returns.
  const bool saved = s.RowText(23).find(kNotSavedText) == std::string::npos;
  Log("edit " + name + " to " + newName + (saved ? "" : ": not saved"));
  if (saved) return true;
  s.Send(" ");
  WaitBar("an edit not saved");
  return false;
}

// Like BeginEdit, it returns without waiting for the outcome; Kill reads it.
bool Node::BeginKill(const std::string& name) {
  PtySession& s = *session_;
  Choose(name, "K", "Enter Number to KILL [1-", "kill");
  Expect(s.WaitForRow(23, "Are you sure?", kPatienceMs), "no kill question");
  s.Send("Y");
  return true;
}

bool Node::Kill(const std::string& name) {
  PtySession& s = *session_;
  BeginKill(name);
  WaitBarOr(23, kNotKilledText, "no end to the kill of " + name);
  const bool killed = s.RowText(23).find(kNotKilledText) == std::string::npos;
  Log("kill " + name + (killed ? "" : ": refused"));
  if (killed) return true;
  s.Send(" ");
  WaitBar("a kill refused");
  return false;
}

// Returns false when the list is full and nothing was typed. It waits for the save question right
// after the fields, so it is for a node without address answers.
bool Node::BeginAdd(const std::string& name, const std::string& phone) {
  PtySession& s = *session_;
  if (s.RowText(1).find(kFullText) != std::string::npos) return false;
  OpenAddForm();
  if (s.RowText(20).find("Enter Bulletin Board Name") == std::string::npos) return false;
  s.Send(FormKeys(name, phone));
  Expect(s.WaitForRow(23, "Save Entry?", kPatienceMs), "no save question for " + name);
  s.Send("Y");
  WaitAfterSave(name);
  // Either key ends the Add: the door then appends under the lock.
  s.Send(s.RowText(24).find(kFullText) != std::string::npos ? " " : "N");
  return true;
}

// Leaves the form open in the middle of the phone field, with nothing saved. The list must not be
// full, since OpenAddForm also returns on a refusal.
void Node::BeginTyping(const std::string& name) {
  PtySession& s = *session_;
  OpenAddForm();
  s.Send(name + "\r" + "555");
}

// Meant as the body of a thread: an exception that left it would end the whole process, so it is
// turned into text. failure is written without a lock, so each node needs its own string, which
// stays as it was on success.
void RunNode(const std::string& dir, int index, std::latch& ready, std::string& failure,
             const std::function<void(Node&, const std::string& me)>& work, Node::AddressAnswer answer) {
  const std::string me = "N" + Num(index, 1);
  try {
    Node node(dir, "node " + me);
    if (answer) node.AnswerAddresses(std::move(answer));
    node.StartAlongside(ready);
    work(node, me);
    node.Quit();
  } catch (const std::exception& e) {
    failure = e.what();
  }
}

// SIGKILL cannot be caught, so the door gets no chance to finish or clean up. Waiting for the exit
// means a test that looks at the files next finds the process gone.
int Node::KillProcess() {
  ::kill(session_->Pid(), SIGKILL);
  return session_->WaitExit(kPatienceMs);
}

}  // namespace dialdex::e2e
