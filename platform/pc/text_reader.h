#pragma once
// Text file reading: a line ends at CR, a LF after the CR belongs to the line
// end, a LF alone does not end a line, Ctrl-Z ends the file, and a line keeps
// at most 255 characters (the rest of it is passed over).
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/pc/dos_error.h"
#include "platform/pc/dos_handle.h"

namespace dialdex::platform {

class TextReader {
 public:
  DosResult Open(std::string_view dosName);
  // False at end of file.
  bool ReadLine(std::string& line);
  [[nodiscard]] int Error() const { return error_; }
  // A file opened for reading loses nothing when its close fails.
  int Close() { return file_.Close(); }

 private:
  int Fill();
  DosFile file_;
  std::string buffer_;
  std::size_t pos_ = 0;
  bool eof_ = false;
  int error_ = 0;
};

}  // namespace dialdex::platform
