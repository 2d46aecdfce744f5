#pragma once
// Several doors on one board: a board directory, a reader that checks the
// list file over and over while the doors change it, and one node driven the
// way a caller would drive it. Node operations throw NodeError, with the
// node's screen, when the door does not answer as expected.
#include <atomic>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/harness/pty_session.h"
#include "list/bbs_record.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {

// ---- The list file ----

list::BbsRecord MakeBoard(const std::string& name, const std::string& phone);
// value with leading zeros to width digits.
std::string Num(int value, int width);
// Boards "BASE 001".. with phones "100-0001".., the list the concurrency tests start from.
std::vector<list::BbsRecord> BaseBoards(int count);
// The name of BaseBoards' entry i ("BASE 007"), and those of entries first..last.
std::string BaseName(int i);
std::set<std::string> BaseNames(int first, int last);
std::string ListBytes(const std::vector<list::BbsRecord>& records);
// Empty when the bytes are a sound list: whole 371-byte records, 1 to 120 of
// them, every length byte within its field's capacity.
std::string ListProblem(std::string_view bytes);
// The records of a sound list (call ListProblem first).
std::vector<list::BbsRecord> RecordsOf(std::string_view bytes);
std::vector<std::string> NamesOf(const std::vector<list::BbsRecord>& records);

// A fresh directory with ten empty config lines (the list in the current
// directory, no area code, no city) and the list given.
test_support::TempDir MakeBoardDir(const std::vector<list::BbsRecord>& records);

// ---- A reader beside the doors ----

// Reads the list file on a thread of its own, as another node's redraw would,
// and checks every copy: sound (ListProblem), no name twice, every required
// name present, and no name back once it was gone (names are never reused
// here, so a name that comes back is a lost kill or a lost edit).
class ListWatcher {
 public:
  explicit ListWatcher(std::string listPath);
  ~ListWatcher();
  ListWatcher(const ListWatcher&) = delete;
  ListWatcher& operator=(const ListWatcher&) = delete;

  void Require(std::set<std::string> names);  // replaces the required set
  void Stop();

  long Reads() const { return reads_; }
  int MostRecords() const { return most_; }
  std::vector<std::string> Problems() const;  // the first few only

 private:
  void Run();
  void Check(const std::string& bytes, const std::set<std::string>& required);
  void Note(std::string problem);

  std::string path_;
  std::atomic<bool> stop_{false};
  std::atomic<long> reads_{0};
  std::atomic<int> most_{0};
  mutable std::mutex mutex_;
  std::set<std::string> required_;
  std::vector<std::string> problems_;
  std::map<std::string, int> seen_;  // 1 present in the last copy, 2 gone since
  std::thread thread_;
};

// ---- One node ----

class NodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Starts the door in `dir` under a pty. Launches are serialised so that no
// fork copies another session's pty before it is marked close-on-exec.
std::unique_ptr<PtySession> LaunchDoor(const std::string& dir,
                                       std::vector<std::pair<std::string, std::string>> env = {});

class Node {
 public:
  explicit Node(std::string dir, std::string label);

  // Before Start: the door asks for internet addresses, and Add answers each
  // entry's question with answer(name, phone); Edit keeps what it shows.
  using AddressAnswer = std::function<std::string(const std::string& name, const std::string& phone)>;
  void AnswerAddresses(AddressAnswer answer) { addressAnswer_ = std::move(answer); }

  // Through the welcome screen to the first page.
  void Start();
  // Start, then wait at `ready` until every node is up; a node that fails to
  // start still counts down, so the others do not wait for it.
  void StartAlongside(std::latch& ready);
  void Quit();

  // One Add command for `entries` (name, phone), answering Yes to "Add
  // another BBS? " until the last. Answers, for each, whether it is on file
  // now: entries the list had no room for are not.
  std::vector<bool> Add(const std::vector<std::pair<std::string, std::string>>& entries);
  // The entry's number on this node's list, paging to it; 0 when the list
  // does not hold it.
  int Locate(const std::string& name);
  // False when the door reports that another caller changed the entry first.
  bool Edit(const std::string& name, const std::string& newName);
  bool Kill(const std::string& name);

  // The same changes up to the last key, which is sent and nothing awaited:
  // the door is then about to change the file. False when the door refused
  // before (the list full).
  bool BeginAdd(const std::string& name, const std::string& phone);
  bool BeginEdit(const std::string& name, const std::string& newName);
  bool BeginKill(const std::string& name);
  // Types part of a new entry and stops in the middle of the form.
  void BeginTyping(const std::string& name);

  // SIGKILL now; answers the exit status as WaitExit gives it.
  int KillProcess();

  PtySession& Session() { return *session_; }

 private:
  [[noreturn]] void Fail(const std::string& what);
  void Expect(bool ok, const std::string& what) {
    if (!ok) Fail(what);
  }
  void WaitBar(const std::string& what);  // "Command: " on row 23
  // "Command: " on row 23, or `other` on `row` (a refusal the door shows instead).
  void WaitBarOr(int row, std::string_view other, const std::string& what);
  void OpenAddForm();  // A, then the form or a refusal for a full list
  void WaitAfterSave(const std::string& name);  // "Add another BBS?" or the list full
  // Pages to the entry, gives the command's key and answers its number
  // prompt with the entry's number; verb names the command in messages.
  void Choose(const std::string& name, const char* key, std::string_view prompt, const std::string& verb);
  void Log(const std::string& line);      // what this node did, for failure messages
  std::string Footer();  // the list page's "Page: X of Y" row
  void Page(const char* key);

  std::string dir_;
  std::string label_;
  std::unique_ptr<PtySession> session_;
  std::string log_;
  AddressAnswer addressAnswer_;
};

// Node `index` of a test's nodes, "node N<index>" on the board in dir (with
// `answer` for the address question, if any): started alongside the others
// at `ready`, driven by `work`, and quit. What stopped it early goes to
// failure; it throws nothing, so it can be a thread's whole body.
void RunNode(const std::string& dir, int index, std::latch& ready, std::string& failure,
             const std::function<void(Node&, const std::string& me)>& work, Node::AddressAnswer answer = {});

}  // namespace dialdex::e2e
