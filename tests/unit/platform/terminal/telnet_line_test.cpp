// The door's telnet layer: what goes out (offers, 0xFF doubled), what comes
// in (commands and subnegotiations taken out, however the reads split them),
// and the terminal on a telnet socket ending on the peer's close or reset.
#include "platform/terminal/telnet_codec.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "platform/pc/child_program.h"
#include "platform/pc/halt.h"
#include "platform/terminal/telnet_line.h"
#include "platform/terminal/terminal.h"
#include "support/exit_code.h"
#include "support/loopback_connection.h"
#include "support/script_file.h"
#include "support/temp_dir.h"

using namespace dialdex::platform;

namespace {

const std::string IAC = "\xFF", WILL = "\xFB", WONT = "\xFC", DO = "\xFD", DONT = "\xFE";
const std::string SB = "\xFA", SE = "\xF0", NOP = "\xF1", AYT = "\xF6";
// BINARY is option 0, so it is built by count: the literal "\0" would convert to an empty string
// and the byte would drop out of each stream joined from it.
const std::string BINARY = std::string(1, '\0'), ECHO = "\x01", SGA = "\x03", TTYPE = "\x18", NAWS = "\x1F";

// The door offers to echo, to suppress go-ahead and to send binary, and asks the client for binary
// only. Tests compare this byte for byte, so a change in the order of the offers fails here and on
// the socket.
const std::string kOffers = IAC + WILL + ECHO + IAC + WILL + SGA + IAC + WILL + BINARY + IAC + DO + BINARY;

// The data of a stream received in pieces of the given size.
std::string Received(const std::string& wire, std::size_t piece) {
  // The data is taken only once the whole stream is in, so a command cut by a piece's end has to
  // be carried over inside the codec. A piece of 0 would never advance the loop; substr shortens
  // the last piece when less is left.
  TelnetCodec codec;
  for (std::size_t i = 0; i < wire.size(); i += piece) codec.Receive(std::string_view(wire).substr(i, piece));
  return codec.TakeData();
}

TEST(TelnetCodec, OffersEchoSuppressGoAheadAndBinaryBothWaysFirst) {
  TelnetCodec codec;
  EXPECT_EQ(codec.TakeWire(), kOffers);
  // Taking the wire bytes empties them, which is why other tests call TakeWire once to be rid of
  // the offers.
  EXPECT_EQ(codec.TakeWire(), "");
}

TEST(TelnetCodec, DoublesEvery0xFFOfData) {
  TelnetCodec codec;
  codec.TakeWire();
  // The literal is cut after \xFF because B is a hex digit and would be read as part of the
  // escape. After the B come two 0xFF here and one from the next Send, so six on the wire.
  codec.Send("A\xFF" "B\xFF\xFF");
  codec.Send("\xFF");
  EXPECT_EQ(codec.TakeWire(), "A\xFF\xFF" "B\xFF\xFF\xFF\xFF\xFF\xFF");
}

TEST(TelnetCodec, TakesCommandsAndSubnegotiationsOutOfTheInputHoweverItIsSplit) {
  struct Case {
    const char* what;
    std::string wire;
    std::string data;
  };
  const Case cases[] = {
      {"doubled 0xFF is one data byte", "a" + IAC + IAC + "b", "a\xFF" "b"},
      {"commands", "a" + IAC + NOP + "b" + IAC + AYT + "c", "abc"},
      {"negotiation", IAC + DO + ECHO + "x" + IAC + WILL + NAWS + IAC + WONT + TTYPE + "y", "xy"},
      {"window size", "k" + IAC + SB + NAWS + std::string("\0P\0\x19", 4) + IAC + SE + "l", "kl"},
      {"subnegotiation holding 0xFF", IAC + SB + TTYPE + "\0X" + IAC + IAC + "Y" + IAC + SE + "z", "z"},
      // Past libtelnet's own 16 kB bound its payload once came out as keys.
      {"subnegotiation longer than any buffer", IAC + SB + TTYPE + std::string(20000, 'x') + IAC + SE + "qy", "qy"},
      {"subnegotiation without an end swallows the rest", "a" + IAC + SB + TTYPE + std::string(20000, 'x') + "qy", "a"},
      {"a subnegotiation the door never asked for", IAC + SB + std::string(1, '\x27') + "\0USER" + IAC + SE + "m", "m"},
      {"option 250 is no subnegotiation", IAC + WONT + SB + "k", "k"},
      {"option 255 of a subnegotiation is its option", IAC + SB + IAC + IAC + SE + "k", "k"},
      {"a terminal type holding IAC SB is dropped whole", IAC + SB + TTYPE + "\0V" + IAC + SB + "V" + IAC + SE + "data",
       "data"},
      {"CR NUL and CR LF left to the key decoder", std::string("1\r\0" "2\r\n", 6), std::string("1\r\0" "2\r\n", 6)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t piece : {c.wire.size(), std::size_t{1}, std::size_t{2}, std::size_t{3}}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(Received(c.wire, piece), c.data);
    }
  }
}

TEST(TelnetCodec, AnswersTheClientsNegotiation) {
  struct Case {
    const char* what;
    std::string wire;
    std::string answer;
  };
  const Case cases[] = {
      {"agreement to an offer needs no answer", IAC + DO + ECHO + IAC + DO + SGA + IAC + WILL + BINARY, ""},
      {"an option the door does not do", IAC + DO + TTYPE, IAC + WONT + TTYPE},
      {"one it does not want", IAC + WILL + NAWS, IAC + DONT + NAWS},
      {"the client may not echo", IAC + WILL + ECHO, IAC + DONT + ECHO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetCodec codec;
    codec.TakeWire();
    codec.Receive(c.wire);
    EXPECT_EQ(codec.TakeWire(), c.answer);
    // A negotiation must leave nothing behind that would be read as a key.
    EXPECT_EQ(codec.TakeData(), "");
  }
}

// Asked for its terminal, a client may name a type, refuse, or send its
// window size; the type is asked for (SEND) only once the client agrees.
TEST(TelnetCodec, AsksForTheTerminalTypeAndWindowSize) {
  const std::string sendType = IAC + SB + TTYPE + std::string(1, '\x01') + IAC + SE;
  const std::string is = IAC + SB + TTYPE + std::string(1, '\0');
  struct Case {
    const char* what;
    std::string answer;
    std::string wire;  // what the door sends back
    bool settled;
    std::string type;
  };
  const Case cases[] = {
      {"names its type", IAC + WILL + TTYPE + is + "XTERM-256color" + IAC + SE, sendType, true, "XTERM-256color"},
      {"control bytes are not kept", IAC + WILL + TTYPE + is + "AN\x1bSI\x01" + IAC + SE, sendType, true, "ANSI"},
      {"refuses", IAC + WONT + TTYPE, "", true, ""},
      {"agrees but has not named it yet", IAC + WILL + TTYPE, sendType, false, ""},
      {"says nothing", "", "", false, ""},
      // Answered in order, as when the two come in reads of their own.
      {"agrees, then refuses in the same read", IAC + WILL + TTYPE + IAC + WONT + TTYPE, sendType + IAC + DONT + TTYPE,
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TelnetCodec codec;
    codec.TakeWire();
    codec.AskTerminal();
    EXPECT_EQ(codec.TakeWire(), IAC + DO + TTYPE + IAC + DO + NAWS);
    codec.Receive(c.answer);
    EXPECT_EQ(codec.TakeWire(), c.wire);
    EXPECT_EQ(codec.TerminalQuery().Settled(), c.settled);
    EXPECT_EQ(codec.TerminalQuery().Type(), c.type);
  }
  TelnetCodec codec;
  codec.AskTerminal();
  codec.Receive(IAC + WILL + NAWS + IAC + SB + NAWS + std::string("\0\x84\0\x2B", 4) + IAC + SE);
  ASSERT_TRUE(codec.TerminalQuery().Window());
  EXPECT_EQ(codec.TerminalQuery().Window()->columns, 132);
  EXPECT_EQ(codec.TerminalQuery().Window()->rows, 43);
}

using Connection = dialdex::test_support::LoopbackConnection;

int HaltCode(Terminal& term) {
  return dialdex::test_support::ExitCodeOf([&] {
    for (int i = 0; i < 100; ++i) term.NextByte(100);
  });
}

TEST(TelnetLine, KeysComeThroughAndTheCallerGoingIsAHangUp) {
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "reset" : "closed");
    Connection c;
    ASSERT_GE(c.door, 0);
    Terminal term(std::make_unique<TelnetLine>(c.door));
    EXPECT_EQ(c.CallerReads(), kOffers + std::string(kDeviceQuestion)) << "the offers, then the question to the terminal";
    const std::string keys = IAC + DO + ECHO + "q" + IAC + WILL + NAWS + IAC + SB + NAWS + std::string("\0P\0\x19", 4) +
                             IAC + SE + "w";
    send(c.caller, keys.data(), keys.size(), 0);
    EXPECT_EQ(term.NextByte(2000), 'q');
    EXPECT_EQ(term.NextByte(2000), 'w');
    // DO ECHO only agrees to an offer and draws no answer. The window size was not asked for here,
    // so WILL NAWS is refused, and the P (80) among its bytes must not turn up as a key.
    EXPECT_EQ(c.CallerReads(), IAC + DONT + NAWS);
    if (reset) {
      // Lingering for zero seconds makes close send a reset instead of an orderly end, so the
      // door's read meets an error rather than the end of the stream. Both must halt with code 1.
      linger hard{1, 0};
      setsockopt(c.caller, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }
    close(c.caller);
    c.caller = -1;
    EXPECT_EQ(HaltCode(term), 1);
  }
}

// The door waits for the client's terminal type no longer than its bound,
// and not at all once the client has refused.
TEST(TelnetLine, AskingTheTerminalWaitsAtMostTheBound) {
  using namespace std::chrono;
  for (bool refuse : {false, true}) {
    SCOPED_TRACE(refuse ? "refused" : "no answer");
    Connection c;
    ASSERT_GE(c.door, 0);
    TelnetLine line(c.door);
    if (refuse) {
      const std::string wont = IAC + WONT + TTYPE + "k";
      send(c.caller, wont.data(), wont.size(), 0);
    }
    const auto start = steady_clock::now();
    line.AskTerminal(milliseconds(300));
    const auto took = duration_cast<milliseconds>(steady_clock::now() - start).count();
    EXPECT_EQ(line.TerminalType(), "");
    if (refuse) {
      // Below the 300 ms bound, so the refusal itself must have ended the wait.
      EXPECT_LT(took, 250);
      std::string keys;  // a key typed meanwhile comes with the next read
      send(c.caller, "j", 1, 0);
      line.Read(keys);
      // The k arrived behind the refusal, while the door was waiting; it must be kept and come
      // ahead of the later j.
      EXPECT_EQ(keys, "kj");
    } else {
      EXPECT_GE(took, 290);  // poll rounds to its own clock
      EXPECT_LT(took, 1300);
    }
  }
}

// A child on its pty: what it writes reaches the caller telnet-encoded, what
// the caller sends reaches it decoded, and nothing is echoed or changed on
// the way (the pty is raw).
TEST(TelnetLine, ChildProgramTalksToTheCallerThroughTheTelnetLayer) {
  namespace fs = std::filesystem;
  const dialdex::test_support::TempDir dir{"telnet-child"};
  const std::string script = dir / "child.sh";
  const std::string got = dir / "got";
  dialdex::test_support::WriteScript(script, "#!/bin/sh\nprintf '\\377A\\n\\377'\nhead -c 3 >\"$1\"\n");

  Connection c;
  ASSERT_GE(c.door, 0);
  Terminal term(std::make_unique<TelnetLine>(c.door));
  ASSERT_EQ(c.CallerReads(), kOffers + std::string(kDeviceQuestion));
  std::string heard;
  std::thread caller([&] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (heard.size() < 6 && std::chrono::steady_clock::now() < until) {
      heard += c.CallerReads();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string input = IAC + IAC + "B" + IAC + NOP + "\r";
    send(c.caller, input.data(), input.size(), 0);
  });
  const int status = RunChildProgram(script, got, &term);
  caller.join();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(heard, "\xFF\xFF" "A\n\xFF\xFF");
  EXPECT_EQ(c.CallerReads(), "") << "the pty echoed the caller's bytes";
  std::ifstream in(got, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "\xFF" "B\r");
}

}  // namespace
