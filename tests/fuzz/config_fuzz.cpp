// DIALDEX.CFG on arbitrary bytes.
//
// Properties: reading never fails on a readable file and gives ten values of
// at most 255 characters with no CR and no Ctrl-Z, exactly as the text rules
// say (a line ends at CR, an LF after it belongs to the line end, Ctrl-Z ends
// the file, the rest of a long line is skipped); the door's own loader reads
// the same values; values without CR and Ctrl-Z come back unchanged from a
// write and a read.
#include <array>
#include <cstdint>
#include <string>

#include "door/load_door_config.h"
#include "fuzz_support.h"
#include "platform/pc/halt.h"
#include "toolkit/door_config.h"

using namespace dialdex;

namespace {

std::array<std::string, 10> Expected(const std::string& b) {
  std::array<std::string, 10> v;
  std::size_t pos = 0;
  for (std::string& value : v) {
    if (pos >= b.size() || b[pos] == '\x1A') continue;
    while (pos < b.size() && b[pos] != '\r' && b[pos] != '\x1A') {
      if (value.size() < 255) value += b[pos];
      ++pos;
    }
    if (pos < b.size() && b[pos] == '\r') {
      ++pos;
      if (pos < b.size() && b[pos] == '\n') ++pos;
    }
  }
  return v;
}

std::array<std::string, 10> Values(toolkit::DoorConfig& c) {
  std::array<std::string, 10> v;
  auto lines = c.Lines();
  for (std::size_t i = 0; i < 10; ++i) v[i] = *lines[i];
  return v;
}

void RoundTrip(const test_support::TempDir& dir, const std::array<std::string, 10>& values) {
  toolkit::DoorConfig out;
  auto lines = out.Lines();
  for (std::size_t i = 0; i < 10; ++i) *lines[i] = values[i];
  const std::string name = dir / "RT.CFG";
  FUZZ_CHECK(toolkit::WriteDoorConfig(name, out) == 0);
  toolkit::DoorConfig back;
  FUZZ_CHECK(toolkit::ReadDoorConfig(name, back) == 0);
  FUZZ_CHECK(Values(back) == values, "round trip changed a value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  test_support::TempDir dir{"fuzz"};
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz::WriteFileBytes(dir / "DIALDEX.CFG", bytes);

  toolkit::DoorConfig config;
  config.hostPath = "UNTOUCHED";
  FUZZ_CHECK(toolkit::ReadDoorConfig(dir / "dialdex.cfg", config) == 0, "a readable file failed to read");
  const auto values = Values(config);
  for (const std::string& v : values) {
    FUZZ_CHECK(v.size() <= 255);
    FUZZ_CHECK(v.find('\r') == std::string::npos && v.find('\x1A') == std::string::npos);
  }
  FUZZ_CHECK(values == Expected(bytes), "values differ from the text reading rules");

  // The door reads the file from its working directory by its own loader.
  {
    test_support::ScopedCwd cwd(dir.Path());
    toolkit::DoorConfig door;
    try {
      door::LoadDoorConfig(door::ReadStartUpConfig(), door);
    } catch (const platform::HaltSignal&) {
      fuzz::Fail("the door's loader ended the program on a readable file");
    }
    FUZZ_CHECK(Values(door) == values, "the door and the configuration program read different values");
  }

  RoundTrip(dir, values);

  // Values cut from the raw bytes: anything but CR and Ctrl-Z, LF and NUL included.
  std::array<std::string, 10> raw;
  std::size_t pos = 0;
  for (std::string& v : raw) {
    if (pos >= size) break;
    std::size_t n = data[pos++];
    for (; n > 0 && pos < size; --n, ++pos)
      if (data[pos] != '\r' && data[pos] != 0x1A) v += static_cast<char>(data[pos]);
  }
  RoundTrip(dir, raw);
  return 0;
}
