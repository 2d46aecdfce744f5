/*
 * Makes one HTTP or HTTPS request through libcurl and turns its end into a body, a "not modified"
 * or a one-line failure. FetchFeed checks the scheme, sets the handle up and runs the transfer;
 * meanwhile libcurl calls TakeHeader and TakeBody, which write into a Transfer on FetchFeed's
 * stack. Afterwards the size is judged first, then curl's own code, then the HTTP status, and the
 * body is moved out only past all three.
 */
#include "listtool/feed_fetch.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include "list/source_book.h"

namespace dialdex::listtool {
namespace {

// Shared by both callbacks and FetchFeed through curl's user pointers, so it has to live until
// curl_easy_perform returns. tooLarge is kept because curl itself reports a refused chunk only as
// a write error.
struct Transfer {
  std::string body;
  std::size_t maxBytes = 0;
  bool tooLarge = false;
  std::string etag, lastModified;
};

// The bound covers the bytes held plus the new chunk: with maxBytes 1000 and 900 held, a chunk of
// 100 is taken and one of 101 ends the transfer.
std::size_t TakeBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (t->body.size() + n > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // ends the transfer with a write error
  }
  t->body.append(data, n);
  return n;
}

// The prefix must be given in lower case: only the text is folded, and only its ASCII letters.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

// curl hands over one whole header line at a time, with no terminating null, so its length comes
// from size * count. Returning anything but n would end the transfer.
std::size_t TakeHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  const std::string_view line(data, n);
  // Each answer of a redirect chain starts with its status line: only the
  // last one's validators count.
  if (StartsWithNoCase(line, "http/")) t->etag.clear(), t->lastModified.clear();
  // The key includes its colon, so cutting key.size() leaves the value; blanks after the colon are
  // optional in HTTP. The quotes of an ETag stay, as they belong to the value sent back.
  const auto value = [&](std::string_view key) {
    std::string_view v = line.substr(key.size());
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return list::SourceFieldText(v);  // control bytes (the line end too) dropped, bounded
  };
  if (StartsWithNoCase(line, "etag:")) t->etag = value("etag:");
  if (StartsWithNoCase(line, "last-modified:")) t->lastModified = value("last-modified:");
  return n;
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

FetchResult Failed(std::string why) {
  FetchResult r;
  r.error = std::move(why);
  return r;
}

}  // namespace

bool IsFeedUrl(std::string_view text) { return StartsWithNoCase(text, "http://") || StartsWithNoCase(text, "https://"); }

FetchResult FetchFeed(const FetchRequest& request) {
  if (!IsFeedUrl(request.url)) return Failed("only http:// and https:// addresses are fetched");
  // curl's global set-up has to come before the first handle; call_once runs it once even when
  // threads fetch together.
  static std::once_flag globalInit;
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return Failed("the fetch could not be set up");
  CURL* c = curl.get();
  Transfer t;
  t.maxBytes = request.maxBytes;
  std::unique_ptr<curl_slist, ListDeleter> headers;
  const auto addHeader = [&](const std::string& h) {
    curl_slist* grown = curl_slist_append(headers.get(), h.c_str());
    // Append returns the head of the same list, so the old pointer is released before the reset,
    // which would otherwise free the list just grown. On null the old list stays and that header
    // is left out.
    if (grown != nullptr) (void)headers.release(), headers.reset(grown);
  };
  // The cleaning drops line ends, so a stored validator cannot start a second header.
  if (!request.etag.empty()) addHeader("If-None-Match: " + list::SourceFieldText(request.etag));
  if (!request.lastModified.empty()) addHeader("If-Modified-Since: " + list::SourceFieldText(request.lastModified));
  char curlError[CURL_ERROR_SIZE] = {};
  const curl_off_t maxSize = static_cast<curl_off_t>(request.maxBytes);
  // The chain stops at the first option refused. The scheme is limited for redirects as well as
  // for the first URL, and NOSIGNAL keeps curl's timeouts from using signals in the host process.
  bool ok = curl_easy_setopt(c, CURLOPT_URL, request.url.c_str()) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_MAXREDIRS, request.maxRedirects) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, maxSize) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(request.connectTimeout.count())) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(request.totalTimeout.count())) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_USERAGENT, "dialdex-list/" DIALDEX_VERSION) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, TakeBody) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_WRITEDATA, &t) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, TakeHeader) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HEADERDATA, &t) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, curlError) == CURLE_OK &&
            curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
  if (!ok) return Failed("the fetch could not be set up");
  const CURLcode code = curl_easy_perform(c);
  // Asked before the general error, so that a stop by TakeBody is told as a size and not as a
  // write error. A length declared too large arrives as the other code; 1048576 bytes reads as
  // 1024 KiB.
  if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
    return Failed("the answer is larger than " + std::to_string(request.maxBytes / 1024) + " KiB");
  if (code != CURLE_OK) {
    // The buffer holds the more exact text, but curl may leave it empty; then the code's general
    // text serves.
    std::string why = curlError[0] != '\0' ? curlError : curl_easy_strerror(code);
    while (!why.empty() && (why.back() == '\n' || why.back() == '.')) why.pop_back();
    return Failed(list::SourceFieldText(why, 300));
  }
  long status = 0;
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  // A 304 brings no body, and the result's validators stay empty: the caller goes on with those it
  // sent.
  if (status == 304) {
    FetchResult r;
    r.kind = FetchResult::Kind::kNotModified;
    return r;
  }
  // Redirects are followed by curl, and too many of them are a curl error above, so a redirect
  // status here is one that gave no place to go.
  if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308)
    return Failed("a redirect that leads nowhere");
  // For curl an error page is a finished transfer, so a 404 has to be turned away here or its page
  // would pass for the list.
  if (status != 200) return Failed("the server answered HTTP " + std::to_string(status));
  FetchResult r;
  r.kind = FetchResult::Kind::kBody;
  r.body = std::move(t.body);
  r.etag = std::move(t.etag);
  r.lastModified = std::move(t.lastModified);
  return r;
}

}  // namespace dialdex::listtool
