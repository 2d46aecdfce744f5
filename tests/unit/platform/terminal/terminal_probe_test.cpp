// The question to the caller's terminal at start-up: what each answer lets
// the renderer send, answers taken out of the keys whenever they come, and a
// terminal that does not answer getting exactly today's bytes.
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "support/program_settings.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal.h"
#include "platform/terminal/terminal_caps.h"

using namespace dialdex::platform;

namespace {

constexpr TerminalCaps kNothing{};
constexpr TerminalCaps kLeftErase{.el1 = true, .bs = true};
constexpr TerminalCaps kVt220{.ech = true, .el1 = true, .bs = true};
constexpr TerminalCaps kAllButRep{.ech = true, .vpa = true, .cha = true, .el1 = true, .bs = true};
constexpr TerminalCaps kAll{.rep = true, .ech = true, .vpa = true, .cha = true, .el1 = true, .bs = true};
// CTerm, by revision: ECH from 1.85, CHA from 1.123, REP, VPA and HPA from 1.254.
constexpr TerminalCaps kCtermOld{.el1 = true, .bs = true};
constexpr TerminalCaps kCterm85{.ech = true, .el1 = true, .bs = true};
constexpr TerminalCaps kCterm123{.ech = true, .cha = true, .el1 = true, .bs = true};
constexpr TerminalCaps kCterm254{.rep = true, .ech = true, .vpa = true, .cha = true, .el1 = true, .bs = true, .hpa = true};

struct AnswerCase {
  const char* terminal;
  std::string answer;  // as it comes down the line
  TerminalCaps caps;   // what the renderer may then use
};

std::string Cterm(const char* revision) { return std::string("\x1b[=67;84;101;114;109;") + revision + "c"; }

// Keys typed around an answer come through; the answer itself is no key.
TEST(DeviceAnswers, EachTerminalGetsWhatItSaysItHas) {
  const AnswerCase cases[] = {
      {"CTerm 1.254", Cterm("1;254"), kCterm254},
      {"CTerm 1.253", Cterm("1;253"), kCterm123},
      {"CTerm 1.316", Cterm("1;316"), kCterm254},
      {"CTerm 1.123", Cterm("1;123"), kCterm123},
      {"CTerm 1.122", Cterm("1;122"), kCterm85},
      {"CTerm 1.85", Cterm("1;85"), kCterm85},
      {"CTerm 1.84", Cterm("1;84"), kCtermOld},
      {"CTerm 2.0", Cterm("2;0"), kCterm254},
      {"CTerm 0.999", Cterm("0;999"), kCtermOld},
      {"CTerm, one number: 1.316", Cterm("316"), kCterm254},
      {"CTerm, one number: 1.254", Cterm("254"), kCterm254},
      {"CTerm, one number: 1.253", Cterm("253"), kCterm123},
      {"xterm (VT420, colour)", "\x1b[?64;1;2;6;9;15;16;17;18;21;22;28c", kAll},
      {"xterm as a VT100", "\x1b[?1;2c", kLeftErase},
      {"PuTTY (VT102)", "\x1b[?6c", kLeftErase},
      {"a VT220", "\x1b[?62;1;6c", kVt220},
      {"a VT420 without colour", "\x1b[?64;1;2c", kAllButRep},
  };
  for (const AnswerCase& c : cases) {
    SCOPED_TRACE(c.terminal);
    KeyDecoder decoder(Charset::kCp437);
    for (char ch : "a" + c.answer + "b") decoder.Feed(static_cast<std::uint8_t>(ch));
    EXPECT_EQ(decoder.Next(), 'a');
    EXPECT_EQ(decoder.Next(), 'b');
    EXPECT_EQ(decoder.Next(), std::nullopt);
    const auto params = decoder.NextAnswer();
    ASSERT_TRUE(params);
    const auto answer = ParseDeviceAnswer(*params);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->caps, c.caps);
  }
}

TEST(DeviceAnswers, WhatIsNoAnswerGivesNothing) {
  for (const char* params : {"=67;84", "=1;2;3;4;5;6", "?", "?;;", "?1;x", "", "64;1", "=67;84;101;114;109",
                             "=67;84;101;114;109;1;316;9", "=67;84;101;114;109;1;x", "=67;84;101;114;109;;316",
                             "=67;84;101;114;109;1;9999999"})
    EXPECT_FALSE(ParseDeviceAnswer(params)) << params;
  const auto extensions = ParseDeviceAnswer("<0;1;2;3");
  ASSERT_TRUE(extensions);
  EXPECT_EQ(extensions->kind, DeviceAnswer::Kind::kCtermExtensions);
  EXPECT_EQ(extensions->caps, kNothing);
}

// A terminal on a pty, its far end the test's.
struct ProbedTerminal : ::testing::Test {
  void SetUp() override {
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    setenv("DIALDEX_CHARSET", "cp437", 1);
  }
  void TearDown() override {
    close(master);
    close(slave);
    unsetenv("DIALDEX_CHARSET");
    unsetenv("DIALDEX_TERMINAL_PROBE");
  }
  void Type(std::string_view bytes) const { ASSERT_EQ(write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }
  // What the terminal has written so far (it has written it before this is called).
  std::string Written() const {
    std::string out;
    char buf[4096];
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
      const ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  int master = -1, slave = -1;
};

ScreenState FrameLine() {
  ScreenState s;
  for (int c = 2; c <= 78; ++c) s.grid.At(c, 5) = Cell{0xCD, 0x0E};
  return s;
}

TEST_F(ProbedTerminal, NoAnswerMeansTodaysBytes) {
  Terminal terminal(slave, slave, dialdex::test_support::TerminalSettingsNow());
  EXPECT_EQ(Written(), std::string(kDeviceQuestion) + std::string(kWhereQuestion)) << "asked once, at start-up";
  terminal.PresentBeforeKeyWait(FrameLine());
  Renderer today(Charset::kCp437);
  EXPECT_EQ(Written(), today.Render(FrameLine())) << "the first picture waits for no answer";
  EXPECT_EQ(terminal.NextByte(20), std::nullopt);
  ScreenState more = FrameLine();
  more.grid.At(40, 10) = Cell{'x', 0x07};
  terminal.PresentBeforeKeyWait(more);
  EXPECT_EQ(Written(), today.Render(more)) << "nothing held for a terminal that never answered, nor asked again";
  EXPECT_EQ(terminal.NextByte(20), std::nullopt);
  EXPECT_EQ(Written(), "");
  EXPECT_EQ(terminal.Caps(), kNothing);
}

TEST_F(ProbedTerminal, ALateCtermAnswerIsTakenAndNeverAKey) {
  Terminal terminal(slave, slave, dialdex::test_support::TerminalSettingsNow());
  Written();
  Type("x");
  EXPECT_EQ(terminal.NextByte(1000), 'x');
  // The answer comes after the first key, split across reads.
  Type("\x1b[=67;84;101;");
  Type("114;109;1;316cy");
  EXPECT_EQ(terminal.NextByte(1000), 'y');
  EXPECT_EQ(terminal.Caps(), kCterm254);
  EXPECT_EQ(Written(), kCtermQuestion) << "a CTerm is asked the second question";
  Type("\x1b[<0;1;2;3cz");
  EXPECT_EQ(terminal.NextByte(1000), 'z');
  EXPECT_EQ(terminal.Caps(), kCterm254) << "the second answer takes nothing away";

  terminal.Present(FrameLine());
  const std::string framed = Written();
  EXPECT_NE(framed.find("\x1b[76b"), std::string::npos) << "the frame's run goes as one REP";
  EXPECT_LT(framed.size(), Renderer(Charset::kCp437).Render(FrameLine()).size());
}

// A screen that changes all over is cleared: a terminal that answered keeps
// the colours it has across the clear; one that did not is told them again.
TEST(AnsweredTerminal, KeepsItsColoursAcrossAClear) {
  ScreenState framed, full;
  for (int c = 2; c <= 78; ++c) framed.grid.At(c, 5) = Cell{0xCD, 0x02};
  for (int r = 1; r <= 20; ++r)
    for (int c = 1; c <= 80; ++c) full.grid.At(c, r) = Cell{static_cast<std::uint8_t>('a' + (r + c) % 26), 0x02};
  Renderer answered(Charset::kCp437, kAll), silent(Charset::kCp437);
  for (Renderer* r : {&answered, &silent}) {
    EXPECT_EQ(r->Render(full).rfind("\x1b[0;32;40m\x1b[2J", 0), 0u) << "the first clear says every colour";
  }
  EXPECT_EQ(answered.Render(framed).rfind("\x1b[2J", 0), 0u);
  EXPECT_EQ(silent.Render(framed).rfind("\x1b[0;32;40m\x1b[2J", 0), 0u);
}

TEST_F(ProbedTerminal, TheSettingTurnsTheQuestionOffAndAnswersNobodyAskedForAreNoKeys) {
  setenv("DIALDEX_TERMINAL_PROBE", "off", 1);
  Terminal terminal(slave, slave, dialdex::test_support::TerminalSettingsNow());
  EXPECT_EQ(Written(), "");
  Type("\x1b[?64;1;2;22cq");
  EXPECT_EQ(terminal.NextByte(1000), 'q');
  EXPECT_EQ(terminal.Caps(), kNothing);
}

}  // namespace

namespace {

// Answers a read splits, at every point: the keys typed around them come out
// as typed.
TEST_F(ProbedTerminal, AnswersSplitAcrossReadsAtEveryPointAreNoKeys) {
  Terminal terminal(slave, slave, dialdex::test_support::TerminalSettingsNow());
  const std::string answers = "\x1b]11;rgb:0000/0000/0000\x07\x1bP1$r0m\x1b\\\x1b[=67;84;101;114;109;1;316c\x1b[3;9R";
  for (std::size_t split = 0; split <= answers.size(); ++split) {
    SCOPED_TRACE(split);
    Type("A" + answers.substr(0, split));
    EXPECT_EQ(terminal.NextByte(1000), 'A');
    EXPECT_EQ(terminal.NextByte(0), std::nullopt);  // the first part read, the rest not yet come
    Type(answers.substr(split) + "B");
    EXPECT_EQ(terminal.NextByte(1000), 'B');
  }
  EXPECT_EQ(terminal.NextByte(0), std::nullopt);
}

// A door busy past the quiet time does not tear apart what was waiting on
// the line meanwhile.
TEST_F(ProbedTerminal, BytesWaitingOnTheLineAreNoQuietTime) {
  setenv("DIALDEX_TERMINAL_PROBE", "off", 1);
  Terminal terminal(slave, slave, dialdex::test_support::TerminalSettingsNow());
  Type("\x1b[");
  EXPECT_EQ(terminal.NextByte(0), std::nullopt);
  Type("A");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the door elsewhere
  EXPECT_EQ(terminal.NextByte(0), 0);
  EXPECT_EQ(terminal.NextByte(0), 0x48);
}

ScreenState Marked(int column) {
  ScreenState s = FrameLine();
  for (int c = column; c < column + 20; ++c) s.grid.At(c, 10) = Cell{'x', 0x07};
  return s;
}

// On a pty whose speed nobody gave, the terminal that answers "where is the
// cursor" paces the pictures: the next waits for the answer, keys are read
// meanwhile, and what was presented meanwhile goes as one difference.
TEST_F(ProbedTerminal, ATerminalThatAnswersPacesThePictures) {
  Terminal terminal(slave, slave, dialdex::test_support::TerminalSettingsNow());
  Written();
  Type("\x1b[1;1R");  // the answer to the start-up question
  EXPECT_EQ(terminal.NextByte(20), std::nullopt);

  Renderer shadow(Charset::kCp437);
  terminal.PresentBeforeKeyWait(Marked(5));
  EXPECT_EQ(Written(), shadow.Render(Marked(5)) + std::string(kWhereQuestion)) << "asked after the picture";
  terminal.PresentBeforeKeyWait(Marked(30));
  EXPECT_EQ(Written(), "") << "held until the answer";
  Type("k");
  EXPECT_EQ(terminal.NextByte(1000), 'k') << "keys are read the whole time";
  terminal.PresentBeforeKeyWait(Marked(50));
  Type("\x1b[?1;2R\x1b[1;2;3R\x1b[1;\x1b[5;1R");  // junk, then the answer
  EXPECT_EQ(terminal.NextByte(50), std::nullopt) << "none of it a key";
  EXPECT_EQ(Written(), shadow.Render(Marked(50)) + std::string(kWhereQuestion)) << "the latest picture, one difference";

  // A flood of answers: nothing hangs, no key, pictures still go.
  std::string flood;
  for (int i = 0; i < 1000; ++i) flood += "\x1b[25;1R";
  Type(flood + "z");
  EXPECT_EQ(terminal.NextByte(1000), 'z');
  terminal.PresentBeforeKeyWait(Marked(10));
  EXPECT_EQ(terminal.NextByte(50), std::nullopt);
  Type("\x1b[25;1R");
  EXPECT_EQ(terminal.NextByte(50), std::nullopt);
  EXPECT_NE(Written().find(shadow.Render(Marked(10))), std::string::npos);
}

// A transfer's receiver may own the far end before the driver starts, and
// take the question after the last picture itself: the door hands the line
// over at once, and reads nothing of what the receiver sends meanwhile (hex
// digits of its headers would be commands).
TEST_F(ProbedTerminal, AQuestionOutDoesNotHoldTheLineFromAChild) {
  Terminal terminal(slave, slave, dialdex::test_support::TerminalSettingsNow());
  Written();
  Type("\x1b[1;1R");
  EXPECT_EQ(terminal.NextByte(20), std::nullopt);
  terminal.PresentBeforeKeyWait(Marked(5));
  ASSERT_NE(Written().find(kWhereQuestion), std::string::npos);
  Type("**\x18" "B0100000023be50\r\x8a\x11");  // the receiver's greeting, for the child
  const auto start = std::chrono::steady_clock::now();
  terminal.Suspend();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  std::string left(64, '\0');
  pollfd p{slave, POLLIN, 0};
  const ssize_t n = poll(&p, 1, 200) == 1 ? read(slave, left.data(), left.size()) : 0;
  EXPECT_EQ(std::string(left.data(), static_cast<std::size_t>(std::max<ssize_t>(n, 0))).find("B0100"), 3u)
      << "the child's input is all there";
  terminal.Resume();
  terminal.PresentBeforeKeyWait(Marked(30));
  EXPECT_NE(Written().find(kWhereQuestion), std::string::npos) << "asked again after the child";
}

// Where the host gave the speed, nobody is asked where the cursor is.
TEST_F(ProbedTerminal, AGivenSpeedAsksNothing) {
  Terminal terminal(slave, slave, dialdex::test_support::TerminalSettingsNow());
  terminal.SetLineSpeed(115200);
  Written();
  Type("\x1b[1;1R");
  EXPECT_EQ(terminal.NextByte(20), std::nullopt);
  terminal.PresentBeforeKeyWait(Marked(5));
  EXPECT_EQ(Written(), Renderer(Charset::kCp437).Render(Marked(5)));
}

}  // namespace
