#pragma once
// A file that always holds one whole picture, replaced up to a few times a
// second: each new picture takes the name in one rename, so a reader never
// sees one torn, and nothing waits for the disk.
//
// Two files of our own take turns: the one at the name, and a spare at a
// temporary name that holds the picture before. The spare is rewritten in
// place only while a write lease proves nobody has it open or mapped (a
// reader that opened the name just before the swap); otherwise it is dropped
// and a new file made. The monitor's directory is held open, so nothing walks
// the path again; one that cannot be held (a link, gone) falls back to the
// programs' one whole-file replace at each write (without its flush to disk),
// as does a name the sysop made a link.
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace dialdex::present_host {

class LiveImageFile {
 public:
  explicit LiveImageFile(std::string path);
  ~LiveImageFile();
  LiveImageFile(const LiveImageFile&) = delete;
  LiveImageFile& operator=(const LiveImageFile&) = delete;
  bool Replace(std::string_view bytes);

 private:
  // A file this object made, by its descriptor and its identity.
  struct OwnFile {
    int fd = -1;
    dev_t dev = 0;
    ino_t ino = 0;
    std::size_t size = 0;
  };

  bool ReplaceInDirectory(std::string_view bytes);
  bool RewriteSpare(std::string_view bytes);
  bool WriteNewSpare(std::string_view bytes);
  bool Publish(bool* swapped);
  void DropSpare();
  static void Close(OwnFile& file);

  std::string path_;
  std::string name_;
  std::string tempName_;
  int dirFd_ = -1;
  OwnFile shown_;  // at the name, when the picture there is ours
  OwnFile spare_;  // at the temporary name
  bool leases_ = true;  // false once the file system refused a lease outright
};

}  // namespace dialdex::present_host
