/*
 * Hands out text lines from a buffer refilled in chunks, pos_ marking the first byte not yet
 * consumed.
 */
#include "platform/pc/text_reader.h"

namespace dialdex::platform {

DosResult TextReader::Open(std::string_view dosName) {
  buffer_.clear();
  pos_ = 0;
  eof_ = false;
  DosResult e = file_.OpenRead(dosName);
  error_ = e.Code();
  return e;
}

int TextReader::Fill() {
  // End of file and a read error both stick until Open resets them.
  if (eof_ || error_ != 0) return error_;
  buffer_.erase(0, pos_);
  pos_ = 0;
  char chunk[4096];
  std::size_t got = 0;
  error_ = file_.Read(chunk, sizeof chunk, &got);
  if (error_ != 0) return error_;
  if (got == 0) eof_ = true;
  buffer_.append(chunk, got);
  return 0;
}

bool TextReader::ReadLine(std::string& line) {
  line.clear();
  constexpr char kCtrlZ = 0x1A;
  auto peek = [&](char* c) {
    if (pos_ >= buffer_.size()) {
      Fill();
      if (pos_ >= buffer_.size()) return false;
    }
    *c = buffer_[pos_];
    return true;
  };
  char c = 0;
  if (!peek(&c) || c == kCtrlZ) return false;
  for (;;) {
    // A last line without a CR still counts, but a read error in mid-line gives false.
    if (!peek(&c)) return error_ == 0;
    if (c == kCtrlZ) {
      // Leave the Ctrl-Z in place: it ends the file for the next call too.
      return true;
    }
    ++pos_;
    if (c == '\r') {
      // peek may refill, so a CR LF split between chunks stays one line end.
      if (peek(&c) && c == '\n') ++pos_;
      return true;
    }
    if (line.size() < 255) line.push_back(c);
  }
}

}  // namespace dialdex::platform
