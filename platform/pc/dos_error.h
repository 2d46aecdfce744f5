#pragma once
// The DOS error codes every file operation answers (0 = success), the result
// that carries one with the reason a name was refused, and the mapping from
// a system error number to the code a program of that era would have seen.
#include <string>
#include <string_view>
#include <utility>

namespace dialdex::platform {

namespace dos_error {
inline constexpr int kNone = 0, kInvalidFunction = 1, kFileNotFound = 2, kPathNotFound = 3, kTooManyFiles = 4,
                     kAccessDenied = 5, kInvalidHandle = 6, kLockViolation = 33, kReadPastEnd = 100,
                     kShortWrite = 101, kFileNotOpen = 103;
}

// A DOS error code, and for a name refused under the link rule the reason
// ("a link owned by another account", "a FIFO", ...), so that the line
// reporting it can say why. Converts to and from the plain code.
class [[nodiscard]] DosResult {
 public:
  DosResult(int code = 0) : code_(code) {}  // NOLINT: a plain code is a result
  DosResult(int code, std::string why) : code_(code), why_(std::move(why)) {}
  operator int() const { return code_; }  // NOLINT: callers test and pass the code
  int Code() const { return code_; }
  const std::string& Why() const { return why_; }

 private:
  int code_ = 0;
  std::string why_;
};

// Access denied, saying why the name was refused.
inline DosResult Refused(std::string_view why) { return DosResult(dos_error::kAccessDenied, std::string(why)); }

// The DOS code for a system error number. `fallback` covers the errors DOS
// has no name for (a read fault, a write fault); access denied unless given.
[[nodiscard]] int DosErrorOf(int err, int fallback = dos_error::kAccessDenied);
// The same for a failed write, where an error of no other kind is the disk's
// (101), as DosFile's writes answer.
[[nodiscard]] int DosWriteErrorOf(int err);

}  // namespace dialdex::platform
