#pragma once
// The board's data on its way to the caller's screen, until the door's
// transfer driver starts a Zmodem download: from its first header on, the
// data goes to lrzsz rz instead, run in the download directory, and rz's
// answers go back to the board; after the sender's last "OO" the screen has
// the line again.
#include <sys/types.h>

#include <string>
#include <string_view>
#include <utility>

namespace dialdex::call {

class RzHandoff {
 public:
  // dir: where downloads go (none are taken when empty); log: rz's messages
  // and its exit code.
  RzHandoff(std::string dir, std::string log) : dir_(std::move(dir)), log_(std::move(log)) {}
  ~RzHandoff();
  RzHandoff(const RzHandoff&) = delete;
  RzHandoff& operator=(const RzHandoff&) = delete;

  // Data from the board: what is for the screen is written to fd 1.
  void FromBoard(std::string_view data);

  bool Running() const { return rz_ >= 0; }
  int RzLine() const { return line_; }          // our end of rz's stdin and stdout
  bool HasDataForRz() const { return !toRz_.empty(); }
  void SendToRz();                              // as much as rz takes now
  void End();                                   // rz closed its side: reap it, show the screen
  void Stop();                                  // the call ends while rz runs: rz is ended

 private:
  void Start();
  void ToRz(std::string_view data);

  std::string dir_;
  std::string log_;
  pid_t rz_ = -1;
  int line_ = -1;
  std::string held_;     // the start of what may be a Zmodem header
  std::string toRz_;
  std::string seen_;     // the last bytes given to rz, to find ZFIN and "OO" across reads
  bool finSeen_ = false;
  bool overAndOut_ = false;
  std::string afterRz_;  // the screen after the transfer, shown once rz is done
};

// Every byte to fd, waiting while it is full; false when it is closed.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace dialdex::call
