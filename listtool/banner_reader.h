#pragma once
// What a board says first, read from the bytes it sends: telnet option
// requests refused (DONT/WONT, once per option), ANSI sequences and control
// characters taken out, and the first line of text kept, bounded.
#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

namespace dialdex::listtool {

inline constexpr std::size_t kBannerLimit = 160;    // characters of the first line
inline constexpr std::size_t kBannerReadLimit = 8192;  // bytes read before giving up on a line end

class BannerReader {
 public:
  explicit BannerReader(bool telnet) : telnet_(telnet) {}

  // Bytes from the board; answers the bytes to send back.
  std::string Feed(std::string_view bytes);
  // A first line is complete, or enough was read.
  bool Done() const { return lineEnded_ || line_.size() >= kBannerLimit || read_ >= kBannerReadLimit; }
  const std::string& FirstLine() const { return line_; }
  std::size_t BytesRead() const { return read_; }

 private:
  enum class State { kText, kIac, kOption, kSub, kSubIac };
  enum class Escape { kNone, kStarted, kCsi };
  void Text(unsigned char c);
  std::string Option(unsigned char command, unsigned char option);

  bool telnet_;
  State state_ = State::kText;
  Escape escape_ = Escape::kNone;  // an ANSI sequence between telnet commands
  unsigned char command_ = 0;
  std::bitset<256> refusedDo_, refusedWill_;
  std::string line_;
  bool lineEnded_ = false;
  std::size_t read_ = 0;
};

}  // namespace dialdex::listtool
