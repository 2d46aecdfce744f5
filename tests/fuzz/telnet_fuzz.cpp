// The caller's telnet line: the subnegotiation filter and the codec over a
// stream of data, negotiations and subnegotiations (some cut off, some far
// past any bound), then over arbitrary bytes, each cut into pieces at
// arbitrary places.
//
// Properties: where the stream is well formed the caller's data comes out
// exactly as it was sent, wherever the pieces were cut; on any bytes the
// data and the answers are the same however the input was cut, the data is
// never longer than the input, the answers grow at most by what the input
// asked (no flood back), the filter passes only short answers of the
// terminal type and window size, and data sent out is the data with every
// 0xFF doubled.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/terminal/telnet_codec.h"
#include "platform/terminal/telnet_subnegotiation.h"

using namespace dialdex;

namespace {

constexpr char kIac = '\xFF', kSb = '\xFA', kSe = '\xF0';

std::string Doubled(const std::string& data) {
  std::string out;
  for (char c : data) {
    out += c;
    if (c == kIac) out += kIac;
  }
  return out;
}

std::string Hex(const std::string& bytes) {
  std::string out;
  char two[4];
  for (char c : bytes) {
    std::snprintf(two, sizeof two, "%02X ", static_cast<unsigned char>(c));
    out += two;
  }
  return out;
}

struct Received {
  std::string data, wire;
};

Received Feed(const std::string& input, const std::vector<std::size_t>& cuts, bool ask) {
  platform::TelnetCodec codec;
  if (ask) codec.AskTerminal();
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    const std::size_t n = std::min(cut, input.size() - at);
    codec.Receive(std::string_view(input).substr(at, n));
    at += n;
  }
  codec.Receive(std::string_view(input).substr(at));
  return {codec.TakeData(), codec.TakeWire()};
}

std::string Filtered(const std::string& input, const std::vector<std::size_t>& cuts) {
  platform::SubnegotiationFilter filter;
  std::string out;
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    const std::size_t n = std::min(cut, input.size() - at);
    out += filter.Pass(std::string_view(input).substr(at, n));
    at += n;
  }
  return out + filter.Pass(std::string_view(input).substr(at));
}

// Every IAC SB the filter lets through is the terminal type or window size
// and short, read as a telnet peer reads the bytes.
void CheckFiltered(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] != kIac || i + 1 >= out.size()) continue;
    const auto command = static_cast<unsigned char>(out[i + 1]);
    if (command >= 251 && command <= 254) {  // WILL, WONT, DO, DONT and their option
      i += 2;
      continue;
    }
    if (out[i + 1] != kSb) {
      ++i;
      continue;
    }
    if (i + 2 >= out.size()) return;  // the rest is still held back
    const auto option = static_cast<unsigned char>(out[i + 2]);
    FUZZ_CHECK(option == 24 || option == 31, "subnegotiation of option " + std::to_string(option) + " passed");
    std::size_t end = i + 3;
    while (end + 1 < out.size() && !(out[end] == kIac && out[end + 1] == kSe)) end += out[end] == kIac ? 2 : 1;
    if (end + 1 < out.size()) FUZZ_CHECK(end + 2 - i <= platform::SubnegotiationFilter::kBound, "a long answer passed");
    i = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool ask = in.ConsumeBool();
  // A well-formed stream, and the data in it.
  std::string stream, sent;
  for (int part = in.ConsumeIntegralInRange(0, 12); part > 0; --part) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
      case 0: {
        const std::string text = in.ConsumeRandomLengthString(64);
        sent += text;
        stream += Doubled(text);
        break;
      }
      case 1: {  // a negotiation: WILL, WONT, DO, DONT
        stream += kIac;
        stream += static_cast<char>(in.ConsumeIntegralInRange(251, 254));
        stream += static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
        break;
      }
      case 2: {  // a subnegotiation, maybe far past the bound
        std::string body = in.ConsumeRandomLengthString(80);
        if (in.ConsumeBool()) body.append(in.ConsumeIntegralInRange<std::size_t>(0, 20000), 'x');
        stream += std::string{kIac, kSb} + static_cast<char>(in.ConsumeIntegral<std::uint8_t>()) + Doubled(body) +
                  std::string{kIac, kSe};
        break;
      }
      default: {  // another command: NOP, GA, AYT ...
        stream += kIac;
        stream += static_cast<char>(in.ConsumeIntegralInRange(241, 249));
        break;
      }
    }
  }
  std::vector<std::size_t> cuts;
  for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) cuts.push_back(in.ConsumeIntegralInRange<std::size_t>(0, 300));
  const std::string raw = in.ConsumeRemainingBytesAsString();

  const Received whole = Feed(stream, {}, ask);
  FUZZ_CHECK(whole.data == sent, "the data of a well-formed stream changed:\n" + Hex(stream) + "\n" + Hex(sent) +
                                     "\n" + Hex(whole.data));
  FUZZ_CHECK(Feed(stream, cuts, ask).data == sent, "the data changed with the cuts");

  const Received rawWhole = Feed(raw, {}, ask), rawCut = Feed(raw, cuts, ask);
  std::string cutText;
  for (std::size_t cut : cuts) cutText += std::to_string(cut) + " ";
  FUZZ_CHECK(rawWhole.data == rawCut.data, "the data depends on the cuts: " + cutText + "\n" + Hex(raw) + "\n" +
                                               Hex(rawWhole.data) + "\n" + Hex(rawCut.data));
  FUZZ_CHECK(rawWhole.wire == rawCut.wire, "the answers depend on the cuts: " + cutText + "\n" + Hex(raw) + "\n" +
                                               Hex(rawWhole.wire) + "\n" + Hex(rawCut.wire));
  FUZZ_CHECK(rawWhole.data.size() <= raw.size());
  // The door's offers and questions (under 32 bytes), then at most one
  // short answer for each three-byte negotiation received.
  FUZZ_CHECK(rawWhole.wire.size() <= 32 + 2 * raw.size(), std::to_string(rawWhole.wire.size()));

  const std::string filtered = Filtered(raw, {});
  FUZZ_CHECK(filtered == Filtered(raw, cuts), "the filter depends on the cuts");
  FUZZ_CHECK(filtered.size() <= raw.size());
  CheckFiltered(filtered);

  platform::TelnetCodec out;
  (void)out.TakeWire();
  out.Send(raw);
  FUZZ_CHECK(out.TakeWire() == Doubled(raw), "data sent is not the data with 0xFF doubled");
  return 0;
}
