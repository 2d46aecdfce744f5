/*
 * Checks HostLink on a simulated machine: finding the resident host by its signature vector,
 * getting its info block, swapping the console vectors with those kept in the block, and routing
 * screen output. The fixture's machine has only DOS services, so a test that wants a host calls
 * InstallResidentHost first and link.StartUp after it, as StartUp is where the link looks for one.
 * Results are read from the machine's vectors and memory, not only from the link.
 */
#include "host/host_link.h"

#include <gtest/gtest.h>

#include "host_test_support.h"
#include "present_host/resident_host.h"
#include "support/scripted_keys.h"

using namespace dialdex::host;
using namespace dialdex::present_host;
using namespace dialdex::host::testing;
using dialdex::platform::Crt;
using dialdex::platform::CrtOptions;
using dialdex::platform::InstallDosServices;
using dialdex::test_support::ScriptedKeys;

namespace {
struct LinkFixture : ::testing::Test {
  LinkFixture() { InstallDosServices(machine); }
  FarPtr Kept(std::uint32_t offset) const {
    // Call this only once StartUp has found a block, since infoBlock is dereferenced unchecked. A
    // far pointer takes up two words, so the second one lies 2 bytes further on.
    std::uint32_t at = link.infoBlock->Linear() + offset;
    return FarPtr{machine.PeekWord(at), machine.PeekWord(at + 2)};
  }
  Machine machine;
  // Built from machine, which therefore has to be declared before it.
  HostLink link{machine};
};
}  // namespace

TEST_F(LinkFixture, SignatureMustBeExactlyTheHostsVector) {
  struct Case {
    FarPtr vector;
    bool present;
  };
  // The second and third cases are off by one in one half of the pointer each, so both halves must
  // be compared.
  for (Case c : {Case{{0x736C, 0x0000}, true}, Case{{0x736C, 0x0001}, false}, Case{{0x736D, 0x0000}, false}}) {
    Machine m;
    InstallDosServices(m);
    auto host = InstallResidentHost(m);
    FakeInterrupts f{m};
    // Set after the host is installed: the host is resident in all three cases, and the vector
    // alone decides whether it is recognised.
    m.SetVector(kSignatureVector, c.vector);
    HostLink l{m};
    l.StartUp();
    EXPECT_EQ(l.hostPresent, c.present);
    EXPECT_EQ(l.infoBlock.has_value(), c.present);
    EXPECT_EQ(l.signatureVector, c.vector);
  }
}

TEST_F(LinkFixture, InfoBlockTakesSegmentFromAxAndOffsetFromBx) {
  auto host = InstallResidentHost(machine);
  // With equal halves, a link that mixed up AX and BX would pass unnoticed.
  ASSERT_NE(host->infoBlock.segment, host->infoBlock.offset);
  link.StartUp();
  ASSERT_TRUE(link.infoBlock);
  EXPECT_EQ(*link.infoBlock, host->infoBlock);
}

TEST_F(LinkFixture, HostThatDoesNotAnswerLeavesNoBlock) {
  // The first option says whether the host answers, the second whether it allows the exchange.
  auto host = InstallResidentHost(machine, ResidentHostOptions{false, true});
  link.StartUp();
  EXPECT_TRUE(link.hostPresent);
  EXPECT_FALSE(link.infoBlock);
  FarPtr video = machine.GetVector(0x10);
  // The signature was found but there is no block to swap with, so the call must leave the vectors
  // alone.
  link.ExchangeConsoleVectors();
  EXPECT_EQ(machine.GetVector(0x10), video);
}

TEST_F(LinkFixture, ExchangeSwapsAndASecondRestoresEverything) {
  auto host = InstallResidentHost(machine);
  link.StartUp();
  const FarPtr video = machine.GetVector(0x10), keyboard = machine.GetVector(0x16);
  const FarPtr keptVideo = Kept(info_offset::keptVideoVector), keptKeyboard = Kept(info_offset::keptKeyboardVector);
  ASSERT_EQ(video, host->videoHook);
  // Were the live and the kept vector equal, the checks below could not tell a swap from no swap.
  ASSERT_NE(video, keptVideo);

  link.ExchangeConsoleVectors();
  EXPECT_EQ(machine.GetVector(0x10), keptVideo);
  EXPECT_EQ(machine.GetVector(0x16), keptKeyboard);
  // The live vectors move into the block as the kept ones move out. That is what lets a second
  // call put everything back.
  EXPECT_EQ(Kept(info_offset::keptVideoVector), video);
  EXPECT_EQ(Kept(info_offset::keptKeyboardVector), keyboard);

  link.ExchangeConsoleVectors();
  EXPECT_EQ(machine.GetVector(0x10), video);
  EXPECT_EQ(machine.GetVector(0x16), keyboard);
  EXPECT_EQ(Kept(info_offset::keptVideoVector), keptVideo);
  EXPECT_EQ(Kept(info_offset::keptKeyboardVector), keptKeyboard);
}

TEST_F(LinkFixture, ExchangeDisabledDoesNothing) {
  auto host = InstallResidentHost(machine, ResidentHostOptions{true, false});
  link.StartUp();
  ASSERT_TRUE(link.infoBlock);
  const FarPtr video = machine.GetVector(0x10), keyboard = machine.GetVector(0x16);
  const FarPtr keptVideo = Kept(info_offset::keptVideoVector);
  // The block is there this time, so only the host's option can stop the swap.
  link.ExchangeConsoleVectors();
  EXPECT_EQ(machine.GetVector(0x10), video);
  EXPECT_EQ(machine.GetVector(0x16), keyboard);
  EXPECT_EQ(Kept(info_offset::keptVideoVector), keptVideo);
}

TEST_F(LinkFixture, WithoutHostNoServiceIsCalled) {
  FakeInterrupts fakes{machine};
  // Records calls to the host's service, so the empty list below shows that the link did not try
  // it without a signature. The two devices must be open all the same.
  fakes.Watch(kHostServiceVector);
  link.StartUp();
  EXPECT_FALSE(link.hostPresent);
  EXPECT_FALSE(link.infoBlock);
  EXPECT_TRUE(fakes.calls.empty());
  EXPECT_TRUE(link.hostInput.IsOpen());
  EXPECT_TRUE(link.hostOutput.IsOpen());
}

TEST_F(LinkFixture, DevicesUseTheHostsCharacterServices) {
  auto host = InstallResidentHost(machine);
  link.StartUp();
  host->input = {'h', 'i'};
  EXPECT_EQ(link.hostInput.Read(), 'h');
  EXPECT_EQ(link.hostInput.Read(), 'i');
  // The control byte 1 shows that output reaches the host unchanged.
  link.hostOutput.Write("ok\x01");
  EXPECT_EQ(host->output, "ok\x01");
}

TEST_F(LinkFixture, ConsoleReachesTheCallerOnlyWhileTheHostsHooksAreLive) {
  auto host = InstallResidentHost(machine);
  link.StartUp();
  ScriptedKeys keys;
  Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
  link.InstallConsoleRouting(crt);
  crt.Write("both");
  // Takes the host's hooks out, so the text on row 25 goes to the local screen only. The second
  // exchange puts them back.
  link.ExchangeConsoleVectors();
  crt.GotoXY(1, 25);
  crt.Write("local");
  link.ExchangeConsoleVectors();
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 1, 1, 4), "both");
  EXPECT_EQ(ScreenRow(crt.CallerScreen(), 25, 1, 5), "     ");
  EXPECT_EQ(ScreenRow(crt.Screen(), 25, 1, 5), "local");
  EXPECT_EQ(ScreenRow(crt.Screen(), 1, 1, 4), "both");
}

TEST_F(LinkFixture, NoRoutingWithoutAHostThatAllowsTheExchange) {
  // Two separate reasons for no routing: no host at all, and a host that answers but forbids the
  // exchange.
  for (bool withHost : {false, true}) {
    Machine m;
    InstallDosServices(m);
    // Declared outside the if, so that the host is kept until the end of the round.
    std::shared_ptr<ResidentHost> host;
    if (withHost) host = InstallResidentHost(m, ResidentHostOptions{true, false});
    HostLink l{m};
    l.StartUp();
    ScriptedKeys keys;
    Crt crt{keys, nullptr, CrtOptions{[](int) {}}};
    l.InstallConsoleRouting(crt);
    crt.Write("x");
    EXPECT_EQ(&crt.CallerScreen(), &crt.Screen());
  }
}
