// dialdex-config in-process: an arbitrary DIALDEX.CFG to start from and
// arbitrary keys, in a fresh directory per run.
//
// Input: two bytes (little-endian) giving the length of the keys, the keys,
// then the starting DIALDEX.CFG (none when empty). Separators and drive
// colons are taken out of both, so that whatever the keys make of hostPath,
// the file is saved inside the scratch directory.
//
// Properties: the program ends by returning 0 or through Halt (the keys ran
// out); a saved file is ten lines each ended by CR LF, with no other CR and
// no Ctrl-Z, each value upper case (as far as the field editor upper-cases)
// and within 255 characters; reading it and writing it again gives the same
// bytes; the starting file is never changed unless it is the one saved; no
// other file appears; everything drawn goes through the renderer's checks.
#include <algorithm>
#include <cstdint>
#include <string>

#include "config/config_editor.h"
#include "fuzz_support.h"
#include "platform/pc/halt.h"
#include "toolkit/door_config.h"

using namespace dialdex;

namespace {

std::string Contained(std::string s) {
  for (char& c : s)
    if (c == '/' || c == '\\' || c == ':') c = '_';
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t keyLength = std::min<std::size_t>(data[0] | (data[1] << 8), size - 2);
  keyLength = std::min<std::size_t>(keyLength, 3000);
  const std::string keys = Contained(std::string(reinterpret_cast<const char*>(data + 2), keyLength));
  const std::string initial =
      Contained(std::string(reinterpret_cast<const char*>(data + 2 + keyLength), size - 2 - keyLength));

  test_support::TempDir dir{"fuzz"};
  if (!initial.empty()) fuzz::WriteFileBytes(dir / "DIALDEX.CFG", initial);
  int code = -1;
  {
    test_support::ScopedCwd cwd(dir.Path());
    fuzz::FuzzConsole console((keyLength & 1) ? platform::Charset::kUtf8 : platform::Charset::kCp437, keys);
    try {
      code = config::RunConfigProgram(console.crt);
      FUZZ_CHECK(code == 0, "the program answered " + std::to_string(code));
    } catch (const platform::HaltSignal& h) {
      // The keys ran out (1), or a file error the program reports.
      code = h.code;
    }
    console.crt.Flush();
  }

  const auto files = fuzz::Snapshot(dir.Path());
  for (const auto& [name, bytes] : files) {
    // The starting file (any letter case is the same file to DOS names), or
    // the file saved into hostPath, which is relative to the scratch dir.
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    FUZZ_CHECK(upper.size() >= 11 && upper.compare(upper.size() - 11, 11, "DIALDEX.CFG") == 0, "stray file " + name);
    if (bytes == initial) continue;
    // A saved file.
    std::size_t lines = 0, pos = 0;
    while (pos < bytes.size()) {
      std::size_t cr = bytes.find('\r', pos);
      FUZZ_CHECK(cr != std::string::npos && cr + 1 < bytes.size() && bytes[cr + 1] == '\n', "a line not ended by CR LF");
      std::string value = bytes.substr(pos, cr - pos);
      FUZZ_CHECK(value.size() <= 255, "a value past 255 characters");
      FUZZ_CHECK(value.find('\x1A') == std::string::npos, "Ctrl-Z saved");
      for (char c : value) FUZZ_CHECK(!(c >= 'a' && c <= 'z'), "a small letter saved");
      ++lines;
      pos = cr + 2;
    }
    FUZZ_CHECK(lines == 10, "saved " + std::to_string(lines) + " lines");
    toolkit::DoorConfig back;
    FUZZ_CHECK(toolkit::ReadDoorConfig(dir / name, back) == 0);
    FUZZ_CHECK(toolkit::WriteDoorConfig(dir / "AGAIN.TMP", back) == 0);
    FUZZ_CHECK(fuzz::ReadFileBytes(dir / "AGAIN.TMP") == bytes, "the saved file does not read back as saved");
  }
  return 0;
}
