// The caller a launcher hands the door in DIALDEX_CALLER, decoded from
// arbitrary text.
//
// Properties: a text that decodes gives a caller that encodes as one line
// per field (no NUL in the text), and decodes to the same
// caller (decode -> encode -> decode); encoding it again gives the same text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "host/door32_source.h"

using namespace dialdex;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<host::CallerInfo> caller = host::DecodeCaller(text);
  if (!caller) return 0;
  const std::string encoded = host::EncodeCaller(*caller);
  // One key=value line per field, and nothing an environment variable
  // cannot hold.
  FUZZ_CHECK(encoded.find('\0') == std::string::npos, encoded);
  for (std::size_t at = 0; at < encoded.size();) {
    const std::size_t end = encoded.find('\n', at);
    FUZZ_CHECK(end != std::string::npos, "a last line without its end");
    FUZZ_CHECK(encoded.substr(at, end - at).find('=') != std::string::npos, encoded);
    at = end + 1;
  }
  const std::optional<host::CallerInfo> again = host::DecodeCaller(encoded);
  FUZZ_CHECK(again.has_value(), encoded);
  FUZZ_CHECK(*again == *caller, encoded);
  FUZZ_CHECK(host::EncodeCaller(*again) == encoded, encoded);
  return 0;
}
