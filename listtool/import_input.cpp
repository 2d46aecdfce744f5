/*
 * Reads an import whole from a file or standard input, and gives either its text or, past the
 * limit, an error with the text emptied.
 */
#include "listtool/import_input.h"

#include <istream>

#include "platform/pc/bounded_read.h"
#include "platform/pc/halt.h"

namespace dialdex::listtool {
namespace {

std::string TooLarge(std::size_t limit) { return "larger than " + std::to_string(limit / (1024 * 1024)) + " MiB"; }

}  // namespace

ImportInput ReadImportInput(const std::string& file, std::istream& in, std::size_t limit) {
  ImportInput input;
  if (file == "-") {
    // One byte more than allowed is asked for, which tells an input of exactly the limit from a
    // longer one.
    input.text.resize(limit + 1);
    in.read(input.text.data(), static_cast<std::streamsize>(input.text.size()));
    // A short input sets the end and fail bits, which is normal; only bad() is a read error.
    if (in.bad()) platform::RunError(platform::dos_error::kReadPastEnd, "read", "standard input");
    input.text.resize(static_cast<std::size_t>(in.gcount()));
  } else {
    platform::BoundedFile read = platform::ReadBoundedFile(file, limit);
    if (read.result != 0) platform::RunError(read.result, "read", file);
    input.text = std::move(read.bytes);
    // Brings a file cut at the limit over it, so the check below serves both ways of reading.
    if (read.tooLong) input.text.resize(limit + 1);
  }
  if (input.text.size() > limit) {
    input.text.clear();
    input.error = TooLarge(limit);
  }
  return input;
}

}  // namespace dialdex::listtool
