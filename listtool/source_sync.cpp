/*
 * Brings the list up to date from the sources the settings name. Each setting value is parsed into
 * a name, a location, a format and an optional match text, and all of them must parse before the
 * first source is touched. A source is then fetched or read, turned into entries and handed to
 * UpdateEntries together with a record of the fetch, which lets the next run ask for a URL only if
 * it has changed. A source that fails before that call leaves the list as it was, and the others
 * still get their turn; the highest exit code is the answer.
 */
#include "listtool/source_sync.h"

#include <sysexits.h>

#include <algorithm>
#include <ctime>
#include <iterator>
#include <sstream>

#include "list/address_book.h"
#include "list/source_book.h"
#include "listtool/csv_format.h"
#include "listtool/feed_fetch.h"
#include "listtool/guide_csv.h"
#include "listtool/import_input.h"
#include "listtool/import_log.h"
#include "listtool/import_update.h"
#include "listtool/json_format.h"
#include "platform/pc/dos_file.h"
#include "platform/pc/halt.h"

namespace dialdex::listtool {
namespace {

constexpr char kProgram[] = "dialdex-list";

// The words are views into text, not copies, so text must outlive them; ParseSourceSetting also
// counts on this to find where a word stands in the value.
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  for (;;) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return words;
    text.remove_prefix(start);
    const std::size_t end = text.find_first_of(" \t");
    words.push_back(text.substr(0, end));
    if (end == std::string_view::npos) return words;
    text.remove_prefix(end);
  }
}

// Compares the last four characters with ASCII capitals lowered: "LIST.CSV" matches, while
// "list.csv?all=1" does not. A shorter location is compared whole.
bool EndsWithCsvName(std::string_view location) {
  std::string tail(location.substr(location.size() < 4 ? 0 : location.size() - 4));
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".csv";
}

// Whether any of the source's entries has been gone for `goneDays`, as the
// file says without the lock (the update checks again under it).
bool RemovalsDue(const std::string& dataDir, const list::SourceBook& book, const std::string& source, int goneDays) {
  // The cast comes before the multiplication, so the seconds are counted in time_t: 30 days make
  // 2,592,000.
  const std::time_t limit = std::time(nullptr) - static_cast<std::time_t>(goneDays) * 24 * 60 * 60;
  const list::AddressBook addresses = list::LoadAddressBook(dataDir).book;
  return std::any_of(book.boards.begin(), book.boards.end(), [&](const auto& b) {
    // A goneSince of 0 marks an entry that is not gone; without that test it would lie before any
    // limit and count as due. EntrySource is asked last, so only for the boards that pass the
    // other tests.
    return b.second.source == source && b.second.goneSince != 0 && b.second.goneSince <= limit &&
           list::EntrySource(addresses, book, b.first) == source;
  });
}

}  // namespace

// Answers either a setting or an error. "main list.csv tbg match New York" gives the name main,
// the location list.csv, the guide's format in place of the CSV its ending suggests, and the match
// text "New York".
SourceSettingParse ParseSourceSetting(std::string_view value) {
  SourceSettingParse result;
  const std::vector<std::string_view> words = Words(value);
  if (words.size() < 2) {
    result.error = "source takes NAME LOCATION [json|csv|tbg] [match TEXT]";
    return result;
  }
  SourceSetting s;
  if (!list::ValidSourceName(words[0])) {
    result.error = "a source name is 1 to 32 letters, digits, '.', '_' or '-'";
    return result;
  }
  s.name = std::string(words[0]);
  s.location = std::string(words[1]);
  // Any change SourceFieldText makes to the location is taken as a refusal, so a location is not
  // quietly stored in another form than the one written.
  if (list::SourceFieldText(s.location, 1024) != s.location) {
    result.error = "source " + s.name + ": the location holds a control character or is too long";
    return result;
  }
  if (s.location == "-") {
    result.error = "source " + s.name + ": a source is a URL or a file, not standard input";
    return result;
  }
  // A guess from the name, which stands unless a format word follows.
  s.format = EndsWithCsvName(s.location) ? Format::kCsv : Format::kJson;
  std::size_t next = 2;
  // The format may be left out, so "match" in third place starts the match text and is not taken
  // for an unknown format.
  if (next < words.size() && words[next] != "match") {
    if (words[next] == "json") s.format = Format::kJson;
    else if (words[next] == "csv") s.format = Format::kCsv;
    else if (words[next] == "tbg") s.format = Format::kGuide;
    else {
      result.error = "source " + s.name + ": '" + std::string(words[next]) + "' is not json, csv or tbg";
      return result;
    }
    ++next;
  }
  if (next < words.size()) {
    // Refuses both a stray word after the format and a "match" with nothing behind it.
    if (words[next] != "match" || next + 1 >= words.size()) {
      result.error = "source " + s.name + ": after the format only \"match TEXT\" may follow";
      return result;
    }
    // The text is cut from value itself, not joined from the words, so the blanks inside it stay
    // as written. The subtraction is valid because the word points into value.
    const std::size_t from = static_cast<std::size_t>(words[next + 1].data() - value.data());
    std::string_view rest = value.substr(from);
    while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
    s.match = std::string(rest);
  }
  result.setting = std::move(s);
  return result;
}

std::string_view FormatName(Format format) {
  switch (format) {
    case Format::kCsv: return "CSV";
    case Format::kGuide: return "the guide's CSV";
    default: return "JSON";
  }
}

// Anything but the two CSV kinds is read as JSON, in step with FormatName, whose word is put in
// the error when this parse fails.
ParsedEntries EntriesIn(Format format, std::string_view text) {
  switch (format) {
    case Format::kCsv: return EntriesFromCsv(text);
    case Format::kGuide: return EntriesFromGuideCsv(text);
    default: return EntriesFromJson(text);
  }
}

// Answers 0 when all went in, 1 when the update ran but some entries were refused, cut or left
// out, and a sysexits code when the source could not be fetched, read or parsed. The stream is
// used only for a location that is not a URL.
int UpdateFromSource(const std::string& dataDir, const SourceSetting& source, int goneDays, std::istream& in,
                     std::ostream& out, std::ostream& err) {
  const std::string who = "source " + source.name;
  list::SourceState state;
  state.location = source.location;
  std::string text;
  if (IsFeedUrl(source.location)) {
    // The last fetch's validators, when it was of this same URL.
    const list::SourceBook onFile = list::LoadSourceBook(dataDir).book;
    FetchRequest request;
    request.url = source.location;
    if (const auto last = onFile.sources.find(source.name);
        last != onFile.sources.end() && last->second.location == source.location) {
      // Validators belong to one URL. Sent after the location has changed, they could bring a "not
      // modified" for a content this source has not yet read.
      request.etag = last->second.etag;
      request.lastModified = last->second.lastModified;
    }
    FetchResult fetched = FetchFeed(request);
    if (fetched.kind == FetchResult::Kind::kFailed) {
      err << kProgram << ": " << who << ": " << source.location << ": " << fetched.error << "; nothing changed\n";
      return EX_UNAVAILABLE;
    }
    if (fetched.kind == FetchResult::Kind::kNotModified) {
      out << who << ": not changed since the last fetch\n";
      if (!RemovalsDue(dataDir, onFile, source.name, goneDays)) return 0;
      // What it stopped listing before may have stayed away long enough now.
      UpdateOptions options;
      options.source = source.name;
      options.goneDays = goneDays;
      // No entries are passed, since nothing was downloaded; the flag limits the update to
      // removals whose time has come.
      options.dueRemovalsOnly = true;
      const UpdateOutcome outcome = UpdateEntries(dataDir, {}, options);
      // Logged only when something went, so a run that finds the source unchanged adds no line to
      // the log.
      if (outcome.removed > 0) LogUpdate(dataDir, source.name, source.location, outcome);
      for (const std::string& line : outcome.lines) out << line << '\n';
      return 0;
    }
    text = std::move(fetched.body);
    // Held in state until the body has parsed. A body that does not parse returns before state is
    // handed on, so its validators are not recorded and the next run does not mistake that body
    // for one already taken in.
    state.etag = std::move(fetched.etag);
    state.lastModified = std::move(fetched.lastModified);
  } else {
    ImportInput input = ReadImportInput(source.location, in);
    if (!input.error.empty()) {
      err << kProgram << ": " << who << ": " << source.location << ": " << input.error << "; nothing changed\n";
      return EX_DATAERR;
    }
    text = std::move(input.text);
  }
  const ParsedEntries parsed = EntriesIn(source.format, text);
  if (!parsed.error.empty()) {
    err << kProgram << ": " << who << ": " << source.location << ": not " << FormatName(source.format)
        << " of the list: " << parsed.error << "; nothing changed\n";
    return EX_DATAERR;
  }
  UpdateOptions options;
  options.source = source.name;
  options.goneDays = goneDays;
  options.match = source.match;
  options.now = std::time(nullptr);
  // The same moment for the update and for the record of the fetch. State has to be complete
  // before it goes into options on the next line.
  state.fetched = options.now;
  options.fetched = state;
  const UpdateOutcome outcome = UpdateEntries(dataDir, parsed.entries, options);
  LogUpdate(dataDir, source.name, source.location, outcome);
  for (const std::string& line : outcome.lines) out << line << '\n';
  out << who << ": " << UpdateSummary(outcome) << '\n';
  return outcome.refused == 0 && outcome.cut == 0 && outcome.leftOut == 0 ? 0 : 1;
}

int UpdateFromAllSources(const std::string& dataDir, const std::vector<SourceSetting>& sources, int goneDays,
                         std::ostream& out, std::ostream& err) {
  int worst = 0;
  // An empty stream in place of standard input: ParseSourceSetting refuses "-", so no source set
  // that way reads from it.
  std::istringstream none;
  for (const SourceSetting& s : sources)
    worst = std::max(worst, UpdateFromSource(dataDir, s, goneDays, none, out, err));
  if (sources.empty()) out << "no sources are set (source = NAME LOCATION in dialdex-session.cfg)\n";
  return worst;
}

// All values are parsed before the first update, so one bad setting stops the run with the list
// untouched, even when the sources before it were good.
int UpdateFromSourceSettings(const std::string& dataDir, const std::vector<std::string>& values, int goneDays,
                             std::ostream& out, std::ostream& err) {
  std::vector<SourceSetting> sources;
  for (const std::string& value : values) {
    SourceSettingParse p = ParseSourceSetting(value);
    if (!p.setting) {
      err << kProgram << ": dialdex-session.cfg: " << p.error << '\n';
      return EX_CONFIG;
    }
    sources.push_back(std::move(*p.setting));
  }
  return UpdateFromAllSources(dataDir, sources, goneDays, out, err);
}

}  // namespace dialdex::listtool
