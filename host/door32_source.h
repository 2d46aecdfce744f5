#pragma once
// The caller of a DOOR32.SYS, as the session launcher read it and completed it
// from its settings (board name, node, status colours and flags), handed to
// the door it becomes in one environment variable. The drop file says all
// there is for the whole call, so every Read gives the same caller.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_source.h"

namespace dialdex::host {

inline constexpr char kCallerVariable[] = "DIALDEX_CALLER";

class Door32Source : public HostSource {
 public:
  explicit Door32Source(CallerInfo caller) : caller_(std::move(caller)) { caller_.named = true; }
  CallerInfo Read(HostRead) override { return caller_; }

 private:
  CallerInfo caller_;
};

// One "key=value" line per field of the caller; '%', line ends and NULs in
// a value travel as %XX.
std::string EncodeCaller(const CallerInfo& caller);
// None when a line is missing, unknown or not a value of its field.
std::optional<CallerInfo> DecodeCaller(std::string_view text);

// The source of the caller a launcher handed over in kCallerVariable (its
// text, null when unset); none without one. A text that does not decode is no
// caller either: the door then reads the host's files as without a launcher.
std::unique_ptr<HostSource> Door32SourceFrom(const char* text);

}  // namespace dialdex::host
