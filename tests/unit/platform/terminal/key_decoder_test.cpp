#include "support/program_settings.h"
#include "platform/terminal/key_decoder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/pc/halt.h"
#include "platform/terminal/terminal.h"

using namespace dialdex::platform;

namespace {

// Takes keys until the decoder has none ready. Bytes it still holds back, such as a lone ESC, stay
// inside and are not part of the result.
std::string Drain(KeyDecoder& d) {
  std::string out;
  while (auto k = d.Next()) out += static_cast<char>(*k);
  return out;
}

// Feeds the input one byte at a time and collects every key, with an extra drain before byte
// `split` to imitate a read that ended there. No quiet time passes at the split, so the decoder
// has to keep its state across it. A split of 0, of the input's length or of npos amounts to no
// split at all. The timeout at the end releases what was still held back.
std::string Decode(Charset charset, std::string_view input, std::size_t split = std::string_view::npos) {
  KeyDecoder d(charset);
  std::string out;
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (i == split) out += Drain(d);  // what the first read gave
    d.Feed(static_cast<std::uint8_t>(input[i]));
  }
  out += Drain(d);
  d.TimeoutElapsed();
  return out + Drain(d);
}

// The NUL needs the counted constructor, since a "\0" literal turned into a string would stop at
// the NUL and come out empty.
std::string Ext(std::uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

struct Case {
  std::string input;
  std::string keys;
};

std::vector<Case> Sequences() {
  return {
      {"\x1b[A", Ext(0x48)},  {"\x1b[B", Ext(0x50)},  {"\x1b[C", Ext(0x4D)},   {"\x1b[D", Ext(0x4B)},
      {"\x1b[H", Ext(0x47)},  {"\x1b[F", Ext(0x4F)},  {"\x1b[K", Ext(0x4F)},   {"\x1b[@", Ext(0x52)},
      {"\x1b[1~", Ext(0x47)}, {"\x1b[2~", Ext(0x52)}, {"\x1b[3~", Ext(0x53)},  {"\x1b[4~", Ext(0x4F)},
      {"\x1b[5~", Ext(0x49)}, {"\x1b[6~", Ext(0x51)}, {"\x1bOH", Ext(0x47)},   {"\x1bOF", Ext(0x4F)},
      {"\x1bOA", Ext(0x48)},  {"\x1b[1;5C", Ext(0x4D)},
      {Ext(0x4B), Ext(0x4B)},  // doorway mode: NUL and scan code as they come
      {Ext(0x53), Ext(0x53)},
  };
}

TEST(KeyDecoder, TerminalSequencesBecomeExtendedKeysWholeOrSplit) {
  for (Charset charset : {Charset::kCp437, Charset::kUtf8}) {
    for (const Case& c : Sequences()) {
      for (std::size_t split = 0; split <= c.input.size(); ++split) {
        // The "x" behind each sequence shows that the decoder took exactly the sequence: one byte
        // too few would leave a stray key, one too many would eat the x.
        EXPECT_EQ(Decode(charset, c.input + "x", split), c.keys + "x")
            << "input " << testing::PrintToString(c.input) << " split at " << split;
      }
    }
  }
}

TEST(KeyDecoder, EnterEscapeAndDelete) {
  // Inputs with a NUL inside are given with their length, as a plain literal would be cut off at
  // the NUL.
  const std::vector<std::tuple<Charset, std::string, std::string>> cases = {
      {Charset::kCp437, "\r", "\r"},
      {Charset::kCp437, "\r\n", "\r"},
      {Charset::kCp437, std::string("\r\0", 2), "\r"},
      // The NUL after CR belongs to the Enter: the next byte is a plain key.
      {Charset::kCp437, std::string("\r\0H", 3), "\rH"},
      {Charset::kCp437, "\r\r\n", "\r\r"},
      {Charset::kCp437, "\n", "\n"},
      {Charset::kCp437, "\x1b", "\x1b"},
      {Charset::kCp437, "\x1b\x1b[A", "\x1b" + Ext(0x48)},
      {Charset::kCp437, "\x1bq", "\x1bq"},
      {Charset::kCp437, "\x1b[Z", ""},  // a key the programs do not know is dropped whole
      {Charset::kCp437, "\x7f", Ext(0x53)},
      {Charset::kUtf8, "\x7f", "\b"},
      {Charset::kCp437, "\x08", "\b"},
      {Charset::kCp437, "\x82\xDB", "\x82\xDB"},  // a BBS terminal types CP437 itself
      {Charset::kUtf8, "\xC3\xA9", "\x82"},       // é
      {Charset::kUtf8, "\xE2\x96\x88", "\xDB"},   // █
      {Charset::kUtf8, "\xE2\x82\xAC!", "!"},     // € has no CP437 glyph
      {Charset::kUtf8, "\xE2\x98\xBA", ""},       // ☺ must not become Ctrl-A
      {Charset::kUtf8, "\xC3" "a", "a"},          // a broken character is dropped
  };
  for (const auto& [charset, input, keys] : cases) {
    for (std::size_t split = 0; split <= input.size(); ++split) {
      EXPECT_EQ(Decode(charset, input, split), keys)
          << (charset == Charset::kUtf8 ? "utf8 " : "cp437 ") << testing::PrintToString(input) << " split " << split;
    }
  }
}

// What terminals say of themselves, wherever it falls among typed keys and
// wherever a read splits it: the keys come out as typed, nothing else.
std::vector<std::string> Answers() {
  return {
      "\x1b]11;rgb:0000/0000/0000\x07",          // OSC, ended by BEL
      "\x1b]11;rgb:ffff/ffff/ffff\x1b\\",        // OSC, ended by ST
      "\x1b]10;rgb:0000/\x1b\\",                 // OSC with a slash before ST
      "\x1bP1$r0;1m\x1b\\",                     // DCS (a DECRQSS answer)
      "\x1bP>|xterm(390)\x1b\\",                // DCS, a version
      "\x1b_Gi=1;OK\x1b\\",                     // APC
      "\x1b^private\x1b\\",                     // PM
      "\x1bXstart of string\x07",               // SOS
      "\x1b]\x07",                               // an empty one
      "\x1b]l\xC3\xA9\xE2\x96\x88\x1b\\",          // with UTF-8 text
      "\x1b[=67;84;101;114;109;1;316c",          // CTerm's device answer
      "\x1b[?64;1;2;6;22c",                      // a DEC one
      "\x1b[>41;390;0c",                         // the second device answer
      "\x1b[24;80R",                             // cursor reports
      "\x1b[1;1R",
      "\x1b[;R",
  };
}

TEST(KeyDecoder, AnswersAreNoKeysWhereverAReadSplitsThem) {
  for (Charset charset : {Charset::kCp437, Charset::kUtf8}) {
    for (const std::string& answer : Answers()) {
      const std::string input = "AB" + answer + "CD";
      for (std::size_t split = 0; split <= input.size(); ++split) {
        EXPECT_EQ(Decode(charset, input, split), "ABCD")
            << (charset == Charset::kUtf8 ? "utf8 " : "cp437 ") << testing::PrintToString(answer) << " split " << split;
      }
      // Two answers back to back, and one right after an Enter.
      EXPECT_EQ(Decode(charset, "\r" + answer + answer + "x"), "\rx") << testing::PrintToString(answer);
    }
  }
}

TEST(KeyDecoder, AStringEndsWhereItMustAndNeverSwallowsKeysForEver) {
  const std::string up = Ext(0x48);
  const std::vector<Case> cases = {
      {"\x1b]11;rgb\x1b[A", up},       // an ESC that is not ST ends it and starts a key
      {"\x1b]11;rgb\x1bq", "\x1bq"},    // ... or is the Escape key
      {"\x1b]11;\x18x", "x"},           // CAN cancels it
      {"\x1b]11;\x1ax", "x"},           // so does SUB
      {"\x1b]a\rb\x07" "c", "c"},          // an Enter inside is the string's
      {"\x1b]11;rgb", ""},              // unended: dropped at the quiet time
      {"\x1b]11;rgb\x1b", "\x1b"},      // ... its last ESC the Escape key
      {"\x1bP" + std::string(KeyDecoder::kLongestString, '#') + "xy", "xy"},  // given up after the bound
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(Charset::kCp437, c.input), c.keys) << testing::PrintToString(c.input);

  KeyDecoder d(Charset::kCp437);
  for (char ch : std::string("\x1b]11;rgb:00")) d.Feed(static_cast<std::uint8_t>(ch));
  EXPECT_TRUE(d.AnswerPending()) << "a string waits out the longer quiet time";
  d.TimeoutElapsed();
  for (char ch : std::string("\x1b[1")) d.Feed(static_cast<std::uint8_t>(ch));
  EXPECT_FALSE(d.AnswerPending()) << "a key's sequence does not";
  d.Feed(';');
  d.Feed('5');
  d.Feed('R');  // F3 with Ctrl, or a cursor report: either way no key
  EXPECT_EQ(Drain(d), "");
  EXPECT_TRUE(d.TakeCursorReport());
  EXPECT_FALSE(d.TakeCursorReport());
}

TEST(KeyDecoder, CursorReportsAreCountedOnlyInTheirOwnFormAndAFloodIsBounded) {
  KeyDecoder d(Charset::kCp437);
  for (const char* junk : {"\x1b[?1;2R", "\x1b[1;2;3R", "\x1b[123456;1R", "\x1b[1 R", "\x1b[1:2R"})
    for (const char* p = junk; *p; ++p) d.Feed(static_cast<std::uint8_t>(*p));
  EXPECT_EQ(Drain(d), "");
  EXPECT_FALSE(d.TakeCursorReport());
  for (int i = 0; i < 1000; ++i)
    for (char ch : std::string("\x1b[25;1R")) d.Feed(static_cast<std::uint8_t>(ch));
  d.Feed('k');
  EXPECT_EQ(Drain(d), "k");
  int reports = 0;
  while (d.TakeCursorReport()) ++reports;
  EXPECT_GE(reports, 1);
  EXPECT_LE(reports, 4);
}

TEST(KeyDecoder, LoneEscapeWaitsForTheQuietTime) {
  KeyDecoder d(Charset::kUtf8);
  d.Feed(0x1B);
  // ESC may open a sequence, so it is held and Pending tells the caller to time the wait. Only the
  // elapsed quiet time turns it into a key.
  EXPECT_EQ(d.Next(), std::nullopt);
  EXPECT_TRUE(d.Pending());
  d.TimeoutElapsed();
  EXPECT_EQ(d.Next(), 0x1B);
  EXPECT_FALSE(d.Pending());

  // Enter, then a quiet time, then a doorway key: the NUL is the key's again.
  d.Feed('\r');
  // Enter is handed out at once, without waiting to see whether LF or NUL follows. The decoder
  // only remembers to swallow one, and the timeout ends that memory; without it the NUL below
  // would vanish and 0x48 would arrive as a plain 'H'.
  EXPECT_EQ(d.Next(), '\r');
  d.TimeoutElapsed();
  d.Feed(0);
  d.Feed(0x48);
  EXPECT_EQ(Drain(d), Ext(0x48));
}

// The terminal over a pty, as the door runs under a BBS host.
struct PtyTerminal : ::testing::Test {
  // -1 means not open. A test that closes an end itself must set it back to -1, or TearDown would
  // close that descriptor number a second time.
  int master = -1, slave = -1;
  void SetUp() override {
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &ws), 0);
  }
  void TearDown() override {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  void Type(std::string_view s) const { ASSERT_EQ(write(master, s.data(), s.size()), static_cast<ssize_t>(s.size())); }
  // Collects what the terminal side received until 100 ms pass with nothing new, so one call
  // returns a whole screen even if it arrives in several pieces.
  std::string ReadMaster() const {
    std::string out;
    char buf[4096];
    for (;;) {
      pollfd p{master, POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) break;
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
};

TEST_F(PtyTerminal, RawModeWhileRunningRestoredAtTheEnd) {
  struct termios before {};
  tcgetattr(slave, &before);
  {
    Terminal terminal(slave, slave);
    struct termios during {};
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    terminal.Suspend();
    struct termios suspended {};
    tcgetattr(slave, &suspended);
    // The child gets a pty of its own; the caller's stays raw for the relay.
    EXPECT_GE(terminal.ChildLine(), 0);
    EXPECT_EQ(suspended.c_lflag & (ICANON | ECHO | ISIG), 0u) << "the relay needs every byte as it comes";
    struct sigaction pipeAction {};
    sigaction(SIGPIPE, nullptr, &pipeAction);
    EXPECT_EQ(pipeAction.sa_handler, SIG_DFL) << "an ignored SIGPIPE would be inherited by the child";
    raise(SIGINT);  // Ctrl-C typed to the child is the child's business
    terminal.Resume();
    tcgetattr(slave, &during);
    EXPECT_EQ(during.c_lflag & ICANON, 0u);
    EXPECT_EQ(terminal.NextByte(0), std::nullopt) << "the door goes on after the child";
  }
  struct termios after {};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
}

TEST_F(PtyTerminal, KeysTimeOutsAndPresent) {
  TerminalSettings utf8;
  utf8.charset = "utf8";
  Terminal terminal(slave, slave, utf8);
  EXPECT_EQ(terminal.charset(), Charset::kUtf8);

  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(terminal.NextByte(50), std::nullopt);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));

  Type("\x1b[");
  Type("D\r\n\x1b");
  EXPECT_EQ(terminal.NextByte(-1), 0);
  EXPECT_EQ(terminal.NextByte(-1), 0x4B);
  EXPECT_EQ(terminal.NextByte(-1), '\r');
  EXPECT_EQ(terminal.NextByte(-1), 0x1B) << "a lone ESC arrives after the quiet time";

  ScreenState state;
  for (Cell& c : state.grid.cells) c = Cell{'x', 0x1E};
  const std::string asked = ReadMaster();  // the questions to the terminal, at start-up
  EXPECT_EQ(asked, std::string(kDeviceQuestion) + std::string(kWhereQuestion));
  terminal.Present(state);
  std::string shown = ReadMaster();
  EXPECT_EQ(terminal.BytesSent(), asked.size() + shown.size());
  EXPECT_GT(shown.size(), 2000u);
  terminal.Present(state);
  EXPECT_EQ(terminal.BytesSent(), asked.size() + shown.size()) << "an unchanged screen sends nothing";
  terminal.Invalidate();
  terminal.Present(state);
  EXPECT_EQ(terminal.BytesSent(), asked.size() + 2 * shown.size()) << "repainted in full";
  unsetenv("DIALDEX_CHARSET");
}

TEST_F(PtyTerminal, HangUpEndsTheProgramWithCodeOne) {
  Terminal terminal(slave, slave);
  Type("a");
  EXPECT_EQ(terminal.NextByte(-1), 'a');
  // Closing the master is how a pty hangs up: the slave then has no peer, and a wait without a
  // time limit must end instead of blocking for good.
  close(master);
  master = -1;
  try {
    terminal.NextByte(-1);
    FAIL() << "no halt";
  } catch (const HaltSignal& h) {
    EXPECT_EQ(h.code, 1);
  }
}

TEST_F(PtyTerminal, TerminationSignalRestoresTheModeAndEndsLikeAHangUp) {
  struct termios before {};
  tcgetattr(slave, &before);
  struct sigaction old {};
  sigaction(SIGTERM, nullptr, &old);
  {
    Terminal terminal(slave, slave);
    // raise returns only after the handler has run, so the mode can be checked right away. The
    // halt itself comes later, from the next call to NextByte.
    raise(SIGTERM);
    struct termios now {};
    tcgetattr(slave, &now);
    EXPECT_EQ(now.c_lflag, before.c_lflag) << "put back at once, whatever the program does next";
    try {
      terminal.NextByte(-1);
      FAIL() << "no halt";
    } catch (const HaltSignal& h) {
      EXPECT_EQ(h.code, 1);
    }
  }
  struct sigaction after {};
  sigaction(SIGTERM, nullptr, &after);
  // The handler found at the start has to be back once the Terminal is gone, or a later SIGTERM
  // would still reach code that belongs to it.
  EXPECT_EQ(after.sa_handler, old.sa_handler);
}

TEST(Terminal, EndOfInputOnAPipeHaltsAfterTheLastKey) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  int out = open("/dev/null", O_WRONLY);
  ASSERT_EQ(write(fds[1], "q\x1b", 2), 2);
  // With the only write end closed, the reader meets end of input right behind the two bytes. The
  // ESC must still come out as a key before the halt.
  close(fds[1]);
  {
    Terminal terminal(fds[0], out);
    EXPECT_EQ(terminal.NextByte(-1), 'q');
    EXPECT_EQ(terminal.NextByte(-1), 0x1B);
    EXPECT_THROW(terminal.NextByte(-1), HaltSignal);
  }
  close(fds[0]);
  close(out);
}

TEST(Terminal, CharsetFromEnvironment) {
  const std::vector<std::tuple<const char*, const char*, const char*, const char*, Charset>> cases = {
      {nullptr, nullptr, nullptr, nullptr, Charset::kCp437},
      {nullptr, nullptr, nullptr, "en_US.UTF-8", Charset::kUtf8},
      {nullptr, nullptr, "C", "en_US.UTF-8", Charset::kCp437},   // LC_CTYPE before LANG
      {nullptr, "de_DE.utf8", "C", nullptr, Charset::kUtf8},     // LC_ALL first
      {nullptr, "", "C.UTF-8", nullptr, Charset::kUtf8},         // empty ones do not count
      {"cp437", "en_US.UTF-8", nullptr, nullptr, Charset::kCp437},
      {"utf8", "C", nullptr, nullptr, Charset::kUtf8},
  };
  auto set = [](const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); };
  std::vector<std::pair<const char*, std::optional<std::string>>> saved;
  for (const char* name : {"DIALDEX_CHARSET", "LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(name);
    saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  for (const auto& [forced, all, ctype, lang, want] : cases) {
    set("DIALDEX_CHARSET", forced);
    set("LC_ALL", all);
    set("LC_CTYPE", ctype);
    set("LANG", lang);
    EXPECT_EQ(CharsetOf(dialdex::test_support::TerminalSettingsNow()), want) << (forced ? forced : "-") << " " << (all ? all : "-") << " "
                                              << (ctype ? ctype : "-") << " " << (lang ? lang : "-");
  }
  for (const auto& [name, value] : saved) set(name, value ? value->c_str() : nullptr);
}

}  // namespace
