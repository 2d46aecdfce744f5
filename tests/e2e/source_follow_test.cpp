// dialdex-list following other boards' lists over loopback HTTP: two boards
// publish their JSON exports, a third follows both; and the public guide's
// CSV imported into a list with little room left.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness/program_run.h"
#include "e2e/harness/pty_session.h"
#include "list/bbs_record.h"
#include "support/temp_dir.h"

namespace dialdex::e2e {
namespace {

namespace fs = std::filesystem;
using list::BbsRecord;

using ToolRun = ProgramRun;

// The programs run here write no log of their own.
const std::map<std::string, std::string> kNoLog = {{"DIALDEX_LOG", ""}};

// Takes the arguments by value because the program's path is put in front of them. The working
// directory chooses the board: the import calls below name no directory, so they work on the
// DIALDEX files in cwd.
ToolRun ListTool(std::vector<std::string> args, const std::string& cwd) {
  args.insert(args.begin(), DIALDEX_BIN_DIR "/dialdex-list");
  return RunProgram(args, cwd, kNoLog);
}

// Serves the files of a directory with an ETag of their content (answering
// If-None-Match with 304), and the faults a source can show: a redirect loop,
// answers of 2 MiB with and without a length, one cut short. With a
// certificate and key it speaks TLS.
constexpr char kServerScript[] = R"PY(
import hashlib, http.server, os, ssl, sys
root, port_file = sys.argv[1], sys.argv[2]

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def head(self, code, length=None, **fields):
        self.send_response(code)
        for k, v in fields.items():
            self.send_header(k.replace("_", "-"), v)
        if length is not None:
            self.send_header("Content-Length", str(length))
        self.end_headers()
    def do_GET(self):
        path = self.path.split("?")[0]
        big = b"[" + b" " * (2 * 1024 * 1024) + b"]"
        if path == "/loop":
            return self.head(302, 0, Location="/loop")
        if path == "/big":
            self.head(200, len(big))
            return self.wfile.write(big)
        if path == "/big-unsized":
            self.close_connection = True
            self.head(200, None, Connection="close")
            return self.wfile.write(big)
        if path == "/truncated":
            self.close_connection = True
            self.head(200, 5000)
            return self.wfile.write(b'[{"name":"HALF"')
        try:
            body = open(os.path.join(root, os.path.basename(path)), "rb").read()
        except OSError:
            return self.head(404, 0)
        tag = '"' + hashlib.sha256(body).hexdigest()[:16] + '"'
        if self.headers.get("If-None-Match") == tag:
            return self.head(304, None, ETag=tag)
        self.head(200, len(body), ETag=tag)
        self.wfile.write(body)

server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) > 4:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3], sys.argv[4])
    server.socket = context.wrap_socket(server.socket, server_side=True)
with open(port_file + ".new", "w") as f:
    f.write(str(server.server_address[1]))
os.rename(port_file + ".new", port_file)
server.serve_forever()
)PY";

// A Python web server run as a child process for as long as the object lives. It opens the
// requested file anew for each GET, so a feed rewritten in its root directory shows at the next
// fetch, on the same port and with no restart.
class FeedServer {
 public:
  // tls is empty for plain HTTP or holds the certificate and then the key, the order in which the
  // script hands them to load_cert_chain. A failed start throws nothing; callers check Up() before
  // they use Url().
  FeedServer(const std::string& root, const std::vector<std::string>& tls = {}) {
    WriteFile(scratch_ / "server.py", kServerScript);
    std::vector<std::string> args = {"python3", scratch_ / "server.py", root, scratch_ / "port"};
    args.insert(args.end(), tls.begin(), tls.end());
    pid_ = SpawnWithOutputTo(args, scratch_.Path(), "/dev/null", scratch_ / "server.err");
    // Up once it has written its port (a fresh interpreter on a busy machine
    // may take a while).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The script binds port 0, so the system picks a free port, and it renames the finished file
    // into place. Once "port" exists it therefore holds the whole number, never half of one.
    while (pid_ > 0 && !fs::exists(scratch_ / "port") && std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      // The script has ended early, for example on a Python error. This call has already reaped
      // it, so pid_ goes back to -1; otherwise the destructor would signal and wait for a process
      // id that is no longer ours.
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Checked again because the loop also ends on the deadline or an early exit. In those cases
    // port_ stays empty and Up() is false; a child that is merely late keeps its pid_ and is ended
    // by the destructor.
    if (fs::exists(scratch_ / "port")) port_ = ReadFile(scratch_ / "port");
  }
  // The blocking wait leaves no zombie and lets the server end before scratch_ is destroyed, as
  // members go after the destructor's body.
  ~FeedServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  bool Up() const { return !port_.empty(); }
  std::string Url(const std::string& scheme, const std::string& path) const {
    return scheme + "://127.0.0.1:" + port_ + "/" + path;
  }
  // What the child wrote to stderr, such as a Python traceback, to explain a false Up().
  std::string Problem() const { return ReadFile(scratch_ / "server.err"); }

 private:
  test_support::TempDir scratch_{"e2e"};
  // Above zero only while there is a child to end and reap.
  pid_t pid_ = -1;
  std::string port_;
};

BbsRecord Board(const std::string& name, const std::string& phone, const std::string& sysop = "",
                const std::string& software = "") {
  BbsRecord r;
  r.name.Assign(name);
  r.phone.Assign(phone);
  r.sysop.Assign(sysop);
  r.software.Assign(software);
  return r;
}

// The records' raw memory, one after another with no header or separator, which is how the tests
// write DIALDEX.DAT: two boards make 2 * kBbsRecordSize bytes.
std::string Bytes(const std::vector<BbsRecord>& records) {
  std::string bytes;
  for (const BbsRecord& r : records) bytes.append(reinterpret_cast<const char*>(&r), list::kBbsRecordSize);
  return bytes;
}

// The reverse of Bytes(). The division rounds down, so a partial record at the end is dropped, and
// copying each record out avoids reading it in place at an unsuitable alignment.
std::vector<BbsRecord> Records(const std::string& bytes) {
  std::vector<BbsRecord> records(bytes.size() / list::kBbsRecordSize);
  for (std::size_t i = 0; i < records.size(); ++i)
    std::memcpy(&records[i], bytes.data() + i * list::kBbsRecordSize, list::kBbsRecordSize);
  return records;
}

// The first record with exactly this name, or null. The pointer goes into the caller's vector and
// lasts only as long as that does.
const BbsRecord* Find(const std::vector<BbsRecord>& records, const std::string& name) {
  for (const BbsRecord& r : records)
    if (r.name.Str() == name) return &r;
  return nullptr;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A board publishing its list: its export, where the server reads it.
void Publish(const std::string& boardDir, const std::string& feed) {
  // A failed ASSERT leaves this function only, before the feed is written, which is also why the
  // function returns void.
  const ToolRun run = ListTool({"export", "--format", "json", boardDir + "/"}, boardDir);
  ASSERT_EQ(run.code, 0) << run.err;
  WriteFile(feed, run.out);
}

// Boards a and b publish into feeds/, and c is the one that follows. The tests run the tool in c
// and look at its files there.
class SourceFollowing : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* d : {"a", "b", "c", "feeds"}) fs::create_directories(temp_ / d);
    // Two entries overlap on purpose. GAMMA is also on board b and C LOCAL ONE is also c's own,
    // each with another sysop, so the sysop field shows whose version ended up in c's list.
    WriteFile(temp_ / "a/DIALDEX.DAT", Bytes({Board("ALPHA ONE", "(555)100-1001", "AL"),
                                               Board("ALPHA TWO", "(555)100-1002", "AMY"),
                                               Board("GAMMA", "(555)300-3003", "FROM A"),
                                               Board("C LOCAL ONE", "(555)900-9001", "A SAYS")}));
    WriteFile(temp_ / "a/DIALDEX.ADR", "ALPHA ONE\ttelnet://alpha.example:2323\r\n");
    WriteFile(temp_ / "b/DIALDEX.DAT",
              Bytes({Board("BETA ONE", "(555)200-2001", "BO"), Board("GAMMA", "(555)300-3003", "FROM B")}));
    // Kept so that the tests can compare the start of c's later lists with it, byte for byte: an
    // import may add after these two records but must not move or alter them.
    local_ = Bytes({Board("C LOCAL ONE", "(555)900-9001", "CARL"), Board("C LOCAL TWO", "(555)900-9002", "CORA")});
    WriteFile(C("DIALDEX.DAT"), local_);
    WriteFile(C("DIALDEX.LOG"), "");
    // The export reads the board's files, so both boards have to be written before this.
    Publish(temp_ / "a", temp_ / "feeds/alpha.json");
    Publish(temp_ / "b", temp_ / "feeds/beta.json");
  }
  std::string C(const std::string& name) const { return temp_ / ("c/" + name); }
  // The third board's files, all of them, to see that nothing was written.
  std::string Files() const {
    // A file that doesn't exist reads as "(none)", so creating an empty file or deleting one
    // changes the result too.
    std::string all;
    for (const char* f : {"DIALDEX.DAT", "DIALDEX.ADR", "DIALDEX.SRC", "DIALDEX.LOG"})
      all += std::string(f) + ":" + (fs::exists(C(f)) ? ReadFile(C(f)) : "(none)") + "\n";
    return all;
  }

  test_support::TempDir temp_{"e2e"};
  std::string local_;
};

// The runs build on each other in the same directory: each starts from the list, the source
// records and the fetch state the one before it left, so their order matters.
TEST_F(SourceFollowing, TwoBoardsFeedsFollowedEachSourceOnlyItsOwnEntries) {
  FeedServer server(temp_ / "feeds");
  ASSERT_TRUE(server.Up()) << server.Problem();
  WriteFile(C("dialdex-session.cfg"), "source = alpha " + server.Url("http", "alpha.json") +
                                          "\nsource = beta " + server.Url("http", "beta.json") + "\n");

  // Both followed: each source's boards added, the clash and the local
  // entry's name reported and left.
  ToolRun run = ListTool({"import", "--all-sources"}, temp_ / "c");
  EXPECT_EQ(run.code, 0) << run.out << run.err;
  // Of A's four entries, ALPHA ONE, ALPHA TWO and GAMMA are new to c, and C LOCAL ONE is already
  // c's own.
  EXPECT_TRUE(Has(run.out, "source alpha: 4 entries read: 3 added, 0 updated, 0 unchanged, 1 this board's own"))
      << run.out;
  EXPECT_TRUE(Has(run.out, "\"C LOCAL ONE\": this board's own entry, not changed: sysop: \"CARL\" -> \"A SAYS\""))
      << run.out;
  EXPECT_TRUE(Has(run.out, "\"GAMMA\": source alpha's entry, not changed")) << run.out;
  // B's other entry is GAMMA, which alpha, listed first in the configuration, has already brought
  // in.
  EXPECT_TRUE(Has(run.out, "source beta: 2 entries read: 1 added")) << run.out;
  std::string list = ReadFile(C("DIALDEX.DAT"));
  EXPECT_EQ(list.substr(0, local_.size()), local_);
  std::vector<BbsRecord> records = Records(list);
  // Two local entries, three from alpha and one from beta.
  ASSERT_EQ(records.size(), 6u);
  ASSERT_NE(Find(records, "GAMMA"), nullptr);
  EXPECT_EQ(Find(records, "GAMMA")->sysop.Str(), "FROM A");
  EXPECT_TRUE(Has(ReadFile(C("DIALDEX.ADR")), "ALPHA ONE\ttelnet://alpha.example:2323\timported"));
  // Each imported board is recorded here with the source it came from; the later runs depend on
  // that to tell whose entry it is.
  const std::string src = ReadFile(C("DIALDEX.SRC"));
  EXPECT_TRUE(Has(src, "board\tALPHA TWO\talpha\t")) << src;
  EXPECT_TRUE(Has(src, "board\tBETA ONE\tbeta\t")) << src;
  EXPECT_TRUE(Has(ReadFile(C("DIALDEX.LOG")), "import --update source alpha \"" + server.Url("http", "alpha.json") +
                                                  "\": entry 1 \"ALPHA ONE\": added"));

  // Nothing new at either: two 304s, and not a byte written anywhere.
  std::string before = Files();
  run = ListTool({"import", "--all-sources"}, temp_ / "c");
  EXPECT_EQ(run.code, 0) << run.err;
  // The server's tag is a hash of the file's content, so an unchanged feed gets a 304 if the tool
  // sends back the tag it kept.
  EXPECT_EQ(run.out, "source alpha: not changed since the last fetch\nsource beta: not changed since the last fetch\n");
  EXPECT_EQ(Files(), before);

  // A edits one board, kills another and starts listing B's board as its own.
  WriteFile(temp_ / "a/DIALDEX.DAT", Bytes({Board("ALPHA ONE", "(555)100-1001", "NEW SYSOP"),
                                             Board("GAMMA", "(555)300-3003", "FROM A"),
                                             Board("C LOCAL ONE", "(555)900-9001", "A SAYS"),
                                             Board("BETA ONE", "(555)200-2001", "HIJACK")}));
  // The new content changes alpha's tag, so alpha is read again, while beta's file is untouched
  // and still answers 304.
  Publish(temp_ / "a", temp_ / "feeds/alpha.json");
  // Copies the record out: the vector Find() points into is a temporary, gone at the end of this
  // statement.
  const BbsRecord betaBefore = *Find(Records(ReadFile(C("DIALDEX.DAT"))), "BETA ONE");
  run = ListTool({"import", "--all-sources"}, temp_ / "c");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "\"ALPHA ONE\": sysop: \"AL\" -> \"NEW SYSOP\"")) << run.out;
  // Beta sends no entries in this run, so its claim to the board has to come from what the first
  // run recorded.
  EXPECT_TRUE(Has(run.out, "\"BETA ONE\": source beta's entry, not changed")) << run.out;
  EXPECT_TRUE(Has(run.out, "\"ALPHA TWO\": no longer in source alpha: marked gone, removed after 14 days")) << run.out;
  EXPECT_TRUE(Has(run.out, "source beta: not changed since the last fetch")) << run.out;
  records = Records(ReadFile(C("DIALDEX.DAT")));
  // Compares the whole record, so a change in any field would show, not just the sysop in alpha's
  // version.
  EXPECT_EQ(Bytes({*Find(records, "BETA ONE")}), Bytes({betaBefore}));
  EXPECT_NE(Find(records, "ALPHA TWO"), nullptr);  // not yet
  EXPECT_EQ(ReadFile(C("DIALDEX.DAT")).substr(0, local_.size()), local_);
  const std::string log = ReadFile(C("DIALDEX.LOG"));
  EXPECT_TRUE(Has(log, ": edit \"ALPHA ONE\" ((555)100-1001) by \"")) << log;
  EXPECT_TRUE(Has(log, ": sysop \"AL\" -> \"NEW SYSOP\"")) << log;
  EXPECT_TRUE(Has(log, "alpha.json\": \"ALPHA TWO\": no longer in source alpha")) << log;
  run = ListTool({"check"}, temp_ / "c");
  // An entry marked gone is reported by the check but doesn't make it fail.
  EXPECT_EQ(run.code, 0) << run.out;
  EXPECT_TRUE(Has(run.out, "\"ALPHA TWO\": gone from source alpha since ")) << run.out;

  // Its days up (none asked for here): removed though the feed is as it was.
  run = ListTool({"import", "--all-sources", "--gone-days", "0"}, temp_ / "c");
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_TRUE(Has(run.out, "\"ALPHA TWO\": removed, gone from source alpha since ")) << run.out;
  records = Records(ReadFile(C("DIALDEX.DAT")));
  EXPECT_EQ(Find(records, "ALPHA TWO"), nullptr);
  // Six less ALPHA TWO. Alpha's second feed added nothing, as its other names were in the list
  // already.
  EXPECT_EQ(records.size(), 5u);
  EXPECT_EQ(ReadFile(C("DIALDEX.DAT")).substr(0, local_.size()), local_);
  EXPECT_TRUE(Has(ReadFile(C("DIALDEX.LOG")), "\"ALPHA TWO\": removed, gone from source alpha"));
  // The source record goes along with the board, so nothing is left that refers to it.
  EXPECT_FALSE(Has(ReadFile(C("DIALDEX.SRC")), "ALPHA TWO"));
}

// One good import comes first, so that c has imported entries and source records which a failed
// fetch could damage. The faults then come under the same source name.
TEST_F(SourceFollowing, AFetchThatFailsChangesNothingAndSaysWhy) {
  FeedServer server(temp_ / "feeds");
  ASSERT_TRUE(server.Up()) << server.Problem();
  ToolRun run = ListTool({"import", "--update", "--source", "alpha", server.Url("http", "alpha.json")}, temp_ / "c");
  ASSERT_EQ(run.code, 0) << run.err;

  // A self-signed server: TLS is verified as curl verifies it.
  const std::string key = temp_ / "key.pem", cert = temp_ / "cert.pem";
  // -nodes leaves the key unencrypted, so the server can load it without asking for a password.
  // The name in the certificate is the address fetched, which leaves the missing trusted issuer as
  // the thing to refuse.
  ASSERT_EQ(RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert, "-subj",
                 "/CN=127.0.0.1", "-days", "2"},
                temp_.Path(), kNoLog)
                .code,
            0);
  // Serves the same directory as the plain server, so the feed itself is good and the certificate
  // alone makes the fetch fail.
  FeedServer tls(temp_ / "feeds", {cert, key});
  ASSERT_TRUE(tls.Up()) << tls.Problem();

  // why is the start of the reason, matched straight after the URL. For "truncated" the server
  // promises 5000 bytes and sends 15, and the text stops before curl's count of the missing ones.
  // Both "big" answers are 2 MiB and 2 bytes, over the 1024 KiB limit, one announcing its length
  // and one not, so the limit must hold without a Content-Length as well.
  struct Fault {
    std::string url, why;
  } faults[] = {
      {server.Url("http", "truncated"), "transfer closed with"},
      {server.Url("http", "big"), "the answer is larger than 1024 KiB"},
      {server.Url("http", "big-unsized"), "the answer is larger than 1024 KiB"},
      {server.Url("http", "loop"), "Maximum (3) redirects followed"},
      {server.Url("http", "nothing-here.json"), "the server answered HTTP 404"},
      {tls.Url("https", "alpha.json"), "SSL certificate problem"},
  };
  // Taken after the good import and compared after each fault, so a single stray write, even to
  // the log, fails the test.
  const std::string before = Files();
  for (const Fault& f : faults) {
    SCOPED_TRACE(f.url);
    run = ListTool({"import", "--update", "--source", "alpha", f.url}, temp_ / "c");
    EXPECT_EQ(run.code, 69);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(Has(run.err, "dialdex-list: source alpha: " + f.url + ": " + f.why)) << run.err;
    EXPECT_TRUE(Has(run.err, "; nothing changed\n")) << run.err;
    // One newline means the whole message is a single line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(Files(), before);
  }
}

// The guide's CSV with 1,100 boards in its column layout; every 50th runs
// Mystic, the rest Synchronet.
std::string GuideCsv() {
  std::string csv = "bbsName,bbsSysop,newLogin,TelnetAddress,bbsPort,sshPort,WebAddress,location,Modem,software\r\n";
  for (int i = 1; i <= 1100; ++i) {
    const std::string n = std::to_string(i);
    // Every third board has no telnet port but an SSH one: board 1 gets "2323" and an empty
    // sshPort, board 3 an empty bbsPort and "2222". The location is quoted because it holds a
    // comma itself. Even numbers get a phone, so board 2 has 555-1000002, and odd ones say "No".
    csv += "Guide Board " + n + ",Sysop " + n + ",NEW,bbs" + n + ".example.net," + (i % 3 == 0 ? "" : "2323") + "," +
           (i % 3 == 0 ? "2222" : "") + ",https://bbs" + n + ".example.net,\"Town " + n + ", ST\"," +
           (i % 2 == 0 ? "555-" + std::to_string(1000000 + i) : "No") + "," +
           (i % 50 == 0 ? "Mystic" : "Synchronet") + "\r\n";
  }
  return csv;
}

TEST(GuideImport, ElevenHundredBoardsIntoAListWithRoomForTwenty) {
  const test_support::TempDir temp("e2e");
  std::vector<BbsRecord> locals;
  // Names and phone numbers all differ, LOCAL 0 with 1000 up to LOCAL 99 with 1099, so the list
  // starts with 100 separate entries and 20 places free.
  for (int i = 0; i < 100; ++i) locals.push_back(Board("LOCAL " + std::to_string(i), "(555)000-" + std::to_string(1000 + i)));
  const std::string local = Bytes(locals);
  WriteFile(temp / "bbslist.csv", GuideCsv());

  WriteFile(temp / "DIALDEX.DAT", local);
  ToolRun run = ListTool({"import", "--format", "tbg", "--source", "guide", "bbslist.csv"}, temp.Path());
  // Leaving entries out for lack of room gives exit code 1, even though 20 were added.
  EXPECT_EQ(run.code, 1) << run.err;
  // 120 less the 100 local entries leaves 20 places, and 1100 less 20 leaves 1080 out.
  EXPECT_EQ(run.out, "1100 entries read: 20 added, 0 refused, 1080 left out (the list holds 120)\n");
  std::string list = ReadFile(temp / "DIALDEX.DAT");
  EXPECT_EQ(list.substr(0, local.size()), local);
  std::vector<BbsRecord> records = Records(list);
  // Has to hold before the records are indexed: 0 to 99 are the local entries, so 100 is the
  // guide's board 1 and 101 its board 2.
  ASSERT_EQ(records.size(), 120u);
  // In the guide's order, each field where the record holds it.
  EXPECT_EQ(records[100].name.Str(), "GUIDE BOARD 1");
  EXPECT_EQ(records[101].sysop.Str(), "SYSOP 2");
  EXPECT_EQ(records[101].phone.Str(), "555-1000002");
  EXPECT_EQ(records[101].location.Str(), "TOWN 2, ST");
  EXPECT_EQ(records[101].software.Str(), "SYNCHRONET");
  EXPECT_EQ(records[100].phone.Str(), "");  // "No" is no phone number
  const std::string adr = ReadFile(temp / "DIALDEX.ADR");
  EXPECT_TRUE(Has(adr, "GUIDE BOARD 1\ttelnet://bbs1.example.net:2323\timported")) << adr;
  // Board 3 has only the SSH port filled in, so its address becomes an ssh one; board 1 above,
  // with a telnet port, gets telnet.
  EXPECT_TRUE(Has(adr, "GUIDE BOARD 3\tssh://bbs3.example.net:2222\timported")) << adr;
  // Board 20 is the last that fits.
  EXPECT_TRUE(Has(ReadFile(temp / "DIALDEX.SRC"), "board\tGUIDE BOARD 20\tguide\t"));

  // Chosen by software: the Mystic boards, as many as fit.
  WriteFile(temp / "DIALDEX.DAT", local);
  // The second import must start without the addresses and source records of the first, or the
  // boards would already count as the guide's.
  fs::remove(temp / "DIALDEX.ADR");
  fs::remove(temp / "DIALDEX.SRC");
  run = ListTool({"import", "--update", "--source", "guide", "--format", "tbg", "--match", "mystic", "bbslist.csv"},
                 temp.Path());
  EXPECT_TRUE(Has(run.out, "source guide: 1100 entries read: 20 added")) << run.out;
  // 1100 / 50 makes 22 matching boards: 20 fit, 2 are left out, and the other 1078 don't match.
  // The filter is given in lower case and still finds "Mystic".
  EXPECT_TRUE(Has(run.out, ", 2 left out (the list holds 120), 1078 not matching")) << run.out;
  list = ReadFile(temp / "DIALDEX.DAT");
  EXPECT_EQ(list.substr(0, local.size()), local);
  records = Records(list);
  ASSERT_EQ(records.size(), 120u);
  for (std::size_t i = 100; i < records.size(); ++i) EXPECT_EQ(records[i].software.Str(), "MYSTIC");
  // The first match in the guide's order is the 50th board, so boards that don't match take up no
  // places.
  EXPECT_EQ(records[100].name.Str(), "GUIDE BOARD 50");
}

}  // namespace
}  // namespace dialdex::e2e
