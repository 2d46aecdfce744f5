#pragma once
// The small PC the programs were written for: an interrupt vector table of far
// pointers, code (handlers) living at far addresses, software interrupts
// through Intr, a 1 MiB addressable memory and the I/O ports the programs read.
// The default DOS and BIOS services are installed by InstallDosServices
// (platform/dos_services.h); tests install fakes in their place.
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

namespace dialdex::platform {

struct FarPtr {
  std::uint16_t offset = 0;
  std::uint16_t segment = 0;
  std::uint32_t Linear() const { return (static_cast<std::uint32_t>(segment) << 4) + offset; }
  friend bool operator==(const FarPtr&, const FarPtr&) = default;
};

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  static std::uint8_t Low(std::uint16_t r) { return static_cast<std::uint8_t>(r & 0xFF); }
  static std::uint8_t High(std::uint16_t r) { return static_cast<std::uint8_t>(r >> 8); }
  static void SetLow(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0xFF00) | v); }
  static void SetHigh(std::uint16_t& r, std::uint8_t v) { r = static_cast<std::uint16_t>((r & 0x00FF) | (v << 8)); }
  std::uint8_t al() const { return Low(ax); }
  std::uint8_t ah() const { return High(ax); }
  std::uint8_t bl() const { return Low(bx); }
  std::uint8_t bh() const { return High(bx); }
  std::uint8_t cl() const { return Low(cx); }
  std::uint8_t ch() const { return High(cx); }
  std::uint8_t dl() const { return Low(dx); }
  std::uint8_t dh() const { return High(dx); }
  void set_al(std::uint8_t v) { SetLow(ax, v); }
  void set_ah(std::uint8_t v) { SetHigh(ax, v); }
  void set_bl(std::uint8_t v) { SetLow(bx, v); }
  void set_bh(std::uint8_t v) { SetHigh(bx, v); }
  void set_cl(std::uint8_t v) { SetLow(cx, v); }
  void set_ch(std::uint8_t v) { SetHigh(cx, v); }
  void set_dl(std::uint8_t v) { SetLow(dx, v); }
  void set_dh(std::uint8_t v) { SetHigh(dx, v); }
  static constexpr std::uint16_t kCarry = 0x0001;
  bool carry() const { return (flags & kCarry) != 0; }
  void set_carry(bool on) { flags = static_cast<std::uint16_t>(on ? (flags | kCarry) : (flags & ~kCarry)); }
};

class Machine {
 public:
  using Handler = std::function<void(Registers&)>;
  using PortReader = std::function<std::uint8_t()>;
  using DwordReader = std::function<std::uint32_t()>;

  Machine();

  FarPtr GetVector(std::uint8_t n) const;
  void SetVector(std::uint8_t n, FarPtr p);

  // Code at a far address: what runs when an interrupt's vector points there.
  void SetHandler(FarPtr at, Handler handler);
  void RemoveHandler(FarPtr at);
  bool HasHandler(FarPtr at) const;

  // Software interrupt n: runs the handler the live vector points at. A vector
  // pointing at no code returns with the registers unchanged.
  void Intr(std::uint8_t n, Registers& regs);

  std::uint8_t PeekByte(std::uint32_t linear) const;
  std::uint16_t PeekWord(std::uint32_t linear) const;
  std::uint32_t PeekDword(std::uint32_t linear) const;
  void PokeByte(std::uint32_t linear, std::uint8_t v);
  void PokeWord(std::uint32_t linear, std::uint16_t v);
  void PokeDword(std::uint32_t linear, std::uint32_t v);
  static std::uint32_t Linear(std::uint16_t segment, std::uint16_t offset) {
    return (static_cast<std::uint32_t>(segment) << 4) + offset;
  }
  // A dword of memory whose value comes from a live source (the BIOS tick
  // count at 0040:006C follows the clock).
  void MapDword(std::uint32_t linear, DwordReader reader);

  void SetPortReader(std::uint16_t port, PortReader reader);
  std::uint8_t InPort(std::uint16_t port);

  void DisableInterrupts() { interruptsEnabled_ = false; }
  void EnableInterrupts() { interruptsEnabled_ = true; }
  bool InterruptsEnabled() const { return interruptsEnabled_; }

 private:
  std::vector<std::uint8_t> memory_;
  std::map<std::uint32_t, Handler> handlers_;
  std::map<std::uint32_t, DwordReader> mapped_;
  std::map<std::uint16_t, PortReader> ports_;
  bool interruptsEnabled_ = true;
};

// The linear address of the BIOS timer tick count.
inline constexpr std::uint32_t kBiosTickCount = 0x0040u * 16 + 0x006Cu;

}  // namespace dialdex::platform
