#pragma once
// A source's list fetched over HTTP or HTTPS (libcurl): conditional on what
// the last fetch gave, bounded in size and time, TLS verified as curl does
// by default, and whole or not at all: the body is kept in memory and given
// back only once the transfer has ended cleanly.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace dialdex::listtool {

inline constexpr std::size_t kMaxFeedBytes = 1024 * 1024;

struct FetchRequest {
  std::string url;  // http:// or https:// only
  std::string etag, lastModified;  // from the last fetch; sent back when not empty
  std::chrono::seconds connectTimeout{15};
  std::chrono::seconds totalTimeout{60};
  std::size_t maxBytes = kMaxFeedBytes;
  long maxRedirects = 3;
};

struct FetchResult {
  enum class Kind { kBody, kNotModified, kFailed } kind = Kind::kFailed;
  std::string body;
  std::string etag, lastModified;  // the final answer's validators, printable only
  std::string error;               // for kFailed: one line, why
};

// Whether the text is a URL this fetch takes (http:// or https://, any case).
bool IsFeedUrl(std::string_view text);

FetchResult FetchFeed(const FetchRequest& request);

}  // namespace dialdex::listtool
