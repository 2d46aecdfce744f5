// The probe's reader of what a board sends first, over arbitrary bytes cut
// into pieces at arbitrary places, with and without telnet.
//
// Properties: the first line is at most the limit, holds no control byte,
// and is the same however the bytes were cut; no more than the read limit
// is taken; the answers are only refusals (IAC WONT or IAC DONT and an
// option), each option refused at most once of each kind; the line stored
// as the board's banner comes back from DIALDEX.RCH as it went in.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "list/reachability.h"
#include "listtool/banner_reader.h"

using namespace dialdex;

namespace {

struct Read {
  std::string line, replies;
  std::size_t bytes = 0;
};

Read ReadAll(bool telnet, const std::string& input, const std::vector<std::size_t>& cuts) {
  listtool::BannerReader reader(telnet);
  Read r;
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    const std::size_t n = std::min(cut, input.size() - at);
    r.replies += reader.Feed(std::string_view(input).substr(at, n));
    at += n;
  }
  r.replies += reader.Feed(std::string_view(input).substr(at));
  r.line = reader.FirstLine();
  r.bytes = reader.BytesRead();
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  const bool telnet = in.ConsumeBool();
  std::vector<std::size_t> cuts;
  for (int n = in.ConsumeIntegralInRange(0, 8); n > 0; --n) cuts.push_back(in.ConsumeIntegralInRange<std::size_t>(0, 64));
  const std::string input = in.ConsumeRemainingBytesAsString();

  const Read whole = ReadAll(telnet, input, {});
  const Read cut = ReadAll(telnet, input, cuts);
  FUZZ_CHECK(whole.line == cut.line, "the line depends on the cuts");
  FUZZ_CHECK(whole.replies == cut.replies, "the answers depend on the cuts");
  FUZZ_CHECK(whole.line.size() <= listtool::kBannerLimit);
  FUZZ_CHECK(whole.bytes <= listtool::kBannerReadLimit && whole.bytes <= input.size());
  for (char c : whole.line) {
    const auto b = static_cast<unsigned char>(c);
    FUZZ_CHECK(b >= 0x20 && b != 0x7F, whole.line);
  }
  if (!telnet) FUZZ_CHECK(whole.replies.empty());
  FUZZ_CHECK(whole.replies.size() % 3 == 0);
  std::set<std::string> refusals;
  for (std::size_t i = 0; i < whole.replies.size(); i += 3) {
    const std::string reply = whole.replies.substr(i, 3);
    FUZZ_CHECK(reply[0] == '\xFF' && (reply[1] == '\xFC' || reply[1] == '\xFE'), "an answer that is no refusal");
    FUZZ_CHECK(refusals.insert(reply).second, "an option refused twice");
  }

  list::ReachabilityBook book;
  list::RecordProbe(book["BOARD"], 1798185600, true, whole.line);
  const list::ReachabilityRead back = list::ParseReachability(list::ReachabilityText(book), "DIALDEX.RCH");
  FUZZ_CHECK(back.problems.empty(), back.problems.front());
  FUZZ_CHECK(back.book == book, whole.line);
  FUZZ_CHECK(back.book.at("BOARD").banner == whole.line, "the stored banner is not the line read");
  return 0;
}
