#pragma once
// One entry of DIALDEX.DAT: thirteen length-prefixed texts of fixed capacity,
// 371 bytes on disk exactly as in memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace dialdex::list {

template <std::size_t Capacity>
struct FixedText {
  std::uint8_t length = 0;
  std::array<char, Capacity> chars{};

  static constexpr std::size_t kCapacity = Capacity;
  // A length byte past the capacity (a file made elsewhere) reads as full.
  std::size_t Size() const { return length > Capacity ? Capacity : length; }
  std::string Str() const { return std::string(chars.data(), Size()); }
  // Cut to the capacity.
  void Assign(std::string_view text) {
    std::size_t n = text.size() > Capacity ? Capacity : text.size();
    std::memcpy(chars.data(), text.data(), n);
    std::memset(chars.data() + n, 0, Capacity - n);
    length = static_cast<std::uint8_t>(n);
  }
  std::string_view View() const { return {chars.data(), Size()}; }
  friend bool operator==(const FixedText& a, const FixedText& b) { return a.View() == b.View(); }
};

struct BbsRecord {
  FixedText<25> name;
  FixedText<13> phone;
  FixedText<25> sysop;
  FixedText<10> storage;
  FixedText<20> hours;
  FixedText<25> network;
  FixedText<25> netNumber;
  FixedText<65> comment1;
  FixedText<65> comment2;
  FixedText<25> software;
  FixedText<10> baud;
  FixedText<25> enteredBy;
  FixedText<25> location;

  // Equal texts; the bytes past each text carry no meaning.
  friend bool operator==(const BbsRecord&, const BbsRecord&) = default;
};

inline constexpr std::size_t kBbsRecordSize = 371;
static_assert(sizeof(BbsRecord) == kBbsRecordSize);
static_assert(alignof(BbsRecord) == 1);

}  // namespace dialdex::list
