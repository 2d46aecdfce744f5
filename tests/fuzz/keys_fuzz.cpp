// The terminal key decoder in both charsets.
//
// The first byte picks the charset and the way the rest is read:
//  - raw: the bytes go to the decoder as they are. Properties: every 0 key is
//    followed by a scan code; Escape keys come only from ESC bytes; in UTF-8
//    DEL is never a key of its own; feeding the same bytes in arbitrary
//    pieces, taking the keys out between the pieces, gives the same keys, and
//    nothing is left pending after the quiet time.
//  - tokens: the bytes choose from what terminals send (sequences, Enter
//    forms, a lone Escape, characters, UTF-8 glyphs), each with the keys it
//    must give; the decoder must give exactly those, so no piece of a
//    sequence is ever left over as a key. Among them what terminals say of
//    themselves (control strings ended by BEL or ST with any bytes inside,
//    device answers, cursor reports), which must give no key at all.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/charset.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/key_source.h"

using namespace dialdex;
using platform::Charset;
using platform::KeyDecoder;

namespace {

std::string Hex(const std::vector<std::uint8_t>& v) {
  std::string s;
  for (auto b : v) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%02X ", b);
    s += buf;
  }
  return s;
}

std::vector<std::uint8_t> Drain(KeyDecoder& d) {
  std::vector<std::uint8_t> keys;
  while (auto k = d.Next()) keys.push_back(*k);
  return keys;
}

// Every 0 key has its scan code; Escape keys come only from ESC bytes; in
// UTF-8 DEL is Backspace. (Whether an Escape followed by '[' was a sequence
// is judged by the token mode, which knows what was sent.)
void CheckKeys(const std::vector<std::uint8_t>& keys, Charset charset, std::size_t escBytes) {
  std::size_t escKeys = 0;
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i] == 0) {
      FUZZ_CHECK(i + 1 < keys.size(), "a 0 key without its scan code: " + Hex(keys));
      ++i;  // the scan code may be any byte
      continue;
    }
    if (keys[i] == 0x1B) ++escKeys;
    if (charset == Charset::kUtf8) FUZZ_CHECK(keys[i] != 0x7F, "DEL passed through in UTF-8: " + Hex(keys));
  }
  FUZZ_CHECK(escKeys <= escBytes, "more Escape keys than ESC bytes");
}

char32_t Decode(const std::string& s) {
  auto b = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(s[i])); };
  if (s.size() == 1) return b(0);
  if (s.size() == 2) return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
  if (s.size() == 3) return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
  return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

struct Token {
  std::string bytes;
  std::vector<std::uint8_t> keys;
};

constexpr int kTokenKinds = 30;
constexpr int kLoneCr = 20, kLoneEscape = 21;

// Any bytes but the ones that end a control string (BEL, ESC, CAN, SUB).
std::string StringBody(std::uint8_t seed) {
  std::string body;
  std::uint32_t state = seed * 2246822519u + 7;
  for (int n = seed % 40; n > 0; --n) {
    state = state * 1103515245u + 12345u;
    auto b = static_cast<std::uint8_t>(1 + (state >> 16) % 255);
    if (b == 0x07 || b == 0x1B || b == 0x18 || b == 0x1A) b = 'x';
    body += static_cast<char>(b);
  }
  return body;
}

// One token the input picks, with the keys it stands for.
Token Pick(std::uint8_t choice, std::uint8_t arg, Charset charset) {
  using namespace platform::scan;
  auto ext = [](std::uint8_t s) { return std::vector<std::uint8_t>{0, s}; };
  switch (choice % kTokenKinds) {
    case 0: return {"\x1b[A", ext(kUp)};
    case 1: return {"\x1b[B", ext(kDown)};
    case 2: return {"\x1b[C", ext(kRight)};
    case 3: return {"\x1b[D", ext(kLeft)};
    case 4: return {"\x1b[H", ext(kHome)};
    case 5: return {"\x1b[F", ext(kEnd)};
    case 6: return {"\x1b[K", ext(kEnd)};
    case 7: return {"\x1b[@", ext(kIns)};
    case 8: return {"\x1bOH", ext(kHome)};
    case 9: return {"\x1bOF", ext(kEnd)};
    case 10: {
      static const std::uint8_t tilde[] = {kHome, kIns, kDel, kEnd, 0x49, 0x51, kHome, kEnd};
      int n = arg % 8 + 1;
      std::string mod = arg & 0x80 ? ";5" : "";
      return {"\x1b[" + std::to_string(n) + mod + "~", ext(tilde[n - 1])};
    }
    case 11: return {"\r\n", {13}};
    case 12: return {std::string("\r\0", 2), {13}};
    case 13: return {std::string("\0", 1) + static_cast<char>(arg), ext(arg)};  // doorway mode
    case 14: return {"\x7f", charset == Charset::kCp437 ? ext(kDel) : std::vector<std::uint8_t>{8}};
    case 15: return {"\x1b[1;2P", {}};  // a key the programs do not know
    case 16: return {"\x1b[99Z", {}};
    case 17: {
      // A control byte the decoder passes on (not ESC, CR, NUL).
      std::uint8_t c = static_cast<std::uint8_t>(arg % 0x20);
      if (c == 0x1B || c == 0x0D || c == 0) c = 0x08;
      return {std::string(1, static_cast<char>(c)), {c}};
    }
    case 18:
    case 19: {
      // A glyph of code page 437 from 80h on.
      std::uint8_t c = static_cast<std::uint8_t>(0x80 | arg);
      if (charset == Charset::kCp437) return {std::string(1, static_cast<char>(c)), {c}};
      // A terminal sends the glyph's character; two bytes may share one, and
      // the decoder then gives the first.
      std::string glyph(platform::Cp437Glyph(c));
      auto back = platform::Cp437FromUnicode(Decode(glyph));
      FUZZ_CHECK(back.has_value(), "a glyph of the table does not decode: " + glyph);
      return {glyph, {*back}};
    }
    // What terminals say of themselves: never a key.
    case 24: return {"\x1b]" + StringBody(arg) + "\x07", {}};
    case 25: return {std::string("\x1b") + "P_^X]"[arg % 5] + StringBody(arg) + "\x1b\\", {}};
    case 26: return {"\x1b[=67;84;101;114;109;" + (arg & 1 ? "1;" : std::string()) + std::to_string(arg) + "c", {}};
    case 27: return {"\x1b[?" + std::to_string(arg % 70) + ";1;2;22c", {}};
    case 28: return {"\x1b[" + std::to_string(arg % 26) + ";" + std::to_string(arg) + "R", {}};
    default: {
      std::uint8_t c = static_cast<std::uint8_t>(0x20 + arg % 0x5F);  // printable ASCII
      return {std::string(1, static_cast<char>(c)), {c}};
    }
  }
}

void TokenMode(const std::uint8_t* data, std::size_t size, Charset charset) {
  std::string stream;
  std::vector<std::uint8_t> expected;
  bool loneCrPending = false;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    Token t;
    if (data[i] % kTokenKinds == kLoneCr) {
      // Lone CR: the next token must not start with LF or NUL.
      t = {"\r", {13}};
    } else if (data[i] % kTokenKinds == kLoneEscape) {
      // Lone Escape: the next byte must not start a sequence with it.
      t = {"\x1b", {0x1b}};
    } else {
      t = Pick(data[i], data[i + 1], charset);
    }
    if (loneCrPending && !t.bytes.empty() && (t.bytes[0] == '\n' || t.bytes[0] == '\0')) continue;
    if (!stream.empty() && stream.back() == '\x1b' && expected.back() == 0x1b &&
        (t.bytes.empty() || std::string_view("[O]P_^X").find(t.bytes[0]) != std::string_view::npos))
      continue;
    loneCrPending = t.bytes == "\r";
    stream += t.bytes;
    expected.insert(expected.end(), t.keys.begin(), t.keys.end());
  }
  KeyDecoder d(charset);
  for (char c : stream) d.Feed(static_cast<std::uint8_t>(c));
  d.TimeoutElapsed();
  auto keys = Drain(d);
  if (keys != expected) fuzz::Fail("decoded keys differ", "got " + Hex(keys) + "\nwant " + Hex(expected));
}

void RawMode(const std::uint8_t* data, std::size_t size, Charset charset, std::uint8_t splitSeed) {
  KeyDecoder whole(charset);
  for (std::size_t i = 0; i < size; ++i) whole.Feed(data[i]);
  whole.TimeoutElapsed();
  auto keys = Drain(whole);
  std::size_t escBytes = 0;
  for (std::size_t i = 0; i < size; ++i) escBytes += data[i] == 0x1B;
  CheckKeys(keys, charset, escBytes);

  // The same bytes in pieces, keys taken out after each piece.
  KeyDecoder pieces(charset);
  std::vector<std::uint8_t> got;
  std::uint32_t state = splitSeed * 2654435761u + 1;
  std::size_t i = 0;
  while (i < size) {
    state = state * 1103515245u + 12345u;
    std::size_t n = 1 + (state >> 16) % 7;
    for (; n > 0 && i < size; --n, ++i) pieces.Feed(data[i]);
    auto part = Drain(pieces);
    got.insert(got.end(), part.begin(), part.end());
  }
  pieces.TimeoutElapsed();
  auto rest = Drain(pieces);
  got.insert(got.end(), rest.begin(), rest.end());
  FUZZ_CHECK(got == keys, "pieces decode differently: " + Hex(got) + " vs " + Hex(keys));
  FUZZ_CHECK(!pieces.Pending(), "still pending after the quiet time");

}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::uint8_t mode = data[0];
  const Charset charset = (mode & 1) ? Charset::kUtf8 : Charset::kCp437;
  if (mode & 2) {
    TokenMode(data + 1, size - 1, charset);
  } else {
    RawMode(data + 1, size - 1, charset, mode);
  }
  return 0;
}
