/*
 * Models the PC as 1 MiB of bytes plus tables of callbacks for code, live memory and ports. The
 * interrupt vectors lie in that same memory, four bytes each from address 0, so a plain poke there
 * redirects an interrupt just as SetVector does. Intr reads the vector afresh at each call and
 * then looks for a handler at its address. Word and dword access is built from byte access, which
 * does the wrapping.
 */
#include "platform/pc/machine.h"

namespace dialdex::platform {

namespace {
constexpr std::uint32_t kMemorySize = 1u << 20;
// Addresses past 1 MiB start again at 0: FFFF:0010 is linear 0x100000 and becomes 0.
constexpr std::uint32_t Wrap(std::uint32_t linear) { return linear & (kMemorySize - 1); }
}  // namespace

Machine::Machine() : memory_(kMemorySize, 0) {}

FarPtr Machine::GetVector(std::uint8_t n) const {
  // The offset word comes first: vector 21h has its offset at 0x84 and its segment at 0x86.
  return FarPtr{PeekWord(n * 4u), PeekWord(n * 4u + 2)};
}

void Machine::SetVector(std::uint8_t n, FarPtr p) {
  PokeWord(n * 4u, p.offset);
  PokeWord(n * 4u + 2, p.segment);
}

// The key is the linear address, so F000:0010 and F001:0000 name the same handler.
void Machine::SetHandler(FarPtr at, Handler handler) { handlers_[Wrap(at.Linear())] = std::move(handler); }
void Machine::RemoveHandler(FarPtr at) { handlers_.erase(Wrap(at.Linear())); }
bool Machine::HasHandler(FarPtr at) const { return handlers_.count(Wrap(at.Linear())) != 0; }

void Machine::Intr(std::uint8_t n, Registers& regs) {
  auto it = handlers_.find(Wrap(GetVector(n).Linear()));
  if (it == handlers_.end()) return;
  // Copy: a handler may replace itself while it runs.
  Handler handler = it->second;
  handler(regs);
}

std::uint8_t Machine::PeekByte(std::uint32_t linear) const {
  linear = Wrap(linear);
  for (const auto& [base, reader] : mapped_) {
    // The lowest address gets the lowest byte: with base 0x46C, reading 0x46E shifts the value
    // right by 16.
    if (linear >= base && linear < base + 4) return static_cast<std::uint8_t>(reader() >> (8 * (linear - base)));
  }
  return memory_[linear];
}

std::uint16_t Machine::PeekWord(std::uint32_t linear) const {
  return static_cast<std::uint16_t>(PeekByte(linear) | (PeekByte(linear + 1) << 8));
}

std::uint32_t Machine::PeekDword(std::uint32_t linear) const {
  return PeekWord(linear) | (static_cast<std::uint32_t>(PeekWord(linear + 2)) << 16);
}

// A write under a mapped dword goes to memory_ only; PeekByte keeps answering from the reader.
void Machine::PokeByte(std::uint32_t linear, std::uint8_t v) { memory_[Wrap(linear)] = v; }
void Machine::PokeWord(std::uint32_t linear, std::uint16_t v) {
  PokeByte(linear, static_cast<std::uint8_t>(v));
  PokeByte(linear + 1, static_cast<std::uint8_t>(v >> 8));
}
void Machine::PokeDword(std::uint32_t linear, std::uint32_t v) {
  PokeWord(linear, static_cast<std::uint16_t>(v));
  PokeWord(linear + 2, static_cast<std::uint16_t>(v >> 16));
}

void Machine::MapDword(std::uint32_t linear, DwordReader reader) { mapped_[Wrap(linear)] = std::move(reader); }

void Machine::SetPortReader(std::uint16_t port, PortReader reader) { ports_[port] = std::move(reader); }

std::uint8_t Machine::InPort(std::uint16_t port) {
  auto it = ports_.find(port);
  return it == ports_.end() ? 0xFF : it->second();
}

}  // namespace dialdex::platform
