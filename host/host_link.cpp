/*
 * Talks to the resident host through software interrupts and by peeking at its memory block.
 * StartUp runs first: it sets hostPresent and infoBlock, which the vector exchange and the console
 * routing test before they act. The exchange swaps in place, so running it twice restores both
 * vectors.
 */
#include "host/host_link.h"

namespace dialdex::host {

using platform::FarPtr;
using platform::Registers;

std::uint8_t HostInput::Read() {
  Registers r;
  r.ax = 5;
  machine_.Intr(kHostServiceVector, r);
  return r.bl();
}

void HostOutput::Write(std::uint8_t ch) {
  Registers r;
  r.ax = 6;
  r.bx = ch;
  machine_.Intr(kHostServiceVector, r);
}

void HostOutput::Write(std::string_view text) {
  for (char c : text) Write(static_cast<std::uint8_t>(c));
}

void HostLink::StartUp() {
  signatureVector = machine_.GetVector(kSignatureVector);
  hostPresent = signatureVector == kHostSignature;
  infoBlock.reset();
  if (hostPresent) {
    Registers r;
    r.ax = 199;
    // CX goes in as 0, so 736Ch afterwards must come from the call; unanswered, the block stays
    // empty.
    r.cx = 0;
    machine_.Intr(kHostServiceVector, r);
    if (r.cx == 0x736C) infoBlock = FarPtr{r.bx, r.ax};
  }
  hostInput.Open();
  hostOutput.Open();
}

bool HostLink::ExchangeEnabled() const {
  return infoBlock && machine_.PeekByte(infoBlock->Linear() + info_offset::exchangeEnabled) != 0;
}

void HostLink::SwapWithKept(std::uint8_t vector, std::uint32_t keptOffset) {
  std::uint32_t at = infoBlock->Linear() + keptOffset;
  // Both sides are read before either is written, or one vector would be lost. With the block at
  // 70040h, the video pair is at 70093h (offset) and 70095h (segment).
  FarPtr kept{machine_.PeekWord(at), machine_.PeekWord(at + 2)};
  FarPtr live = machine_.GetVector(vector);
  machine_.SetVector(vector, kept);
  machine_.PokeWord(at, live.offset);
  machine_.PokeWord(at + 2, live.segment);
}

void HostLink::ExchangeConsoleVectors() {
  if (!ExchangeEnabled()) return;
  SwapWithKept(0x10, info_offset::keptVideoVector);
  SwapWithKept(0x16, info_offset::keptKeyboardVector);
}

void HostLink::InstallConsoleRouting(platform::Crt& crt) const {
  if (!hostPresent || !ExchangeEnabled()) return;
  FarPtr hook = machine_.GetVector(0x10);
  platform::Machine* machine = &machine_;
  // The hook is captured by value, so after an exchange the live vector differs and the rule turns
  // false.
  crt.SetHostRouting([machine, hook] { return machine->GetVector(0x10) == hook; });
}

}  // namespace dialdex::host
