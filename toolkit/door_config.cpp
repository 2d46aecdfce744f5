#include "toolkit/door_config.h"

#include "platform/pc/dos_file.h"

namespace dialdex::toolkit {

int ReadDoorConfig(std::string_view dosName, DoorConfig& config) {
  platform::TextReader reader;
  if (int e = reader.Open(dosName); e != 0) return e;
  // Read into a copy so that a failed read leaves the caller's values alone.
  DoorConfig read;
  for (std::string* value : read.Lines()) {
    if (!reader.ReadLine(*value)) {
      value->clear();
      if (reader.Error() != 0) break;
    }
  }
  if (int e = reader.Error(); e != 0) {
    reader.Close();  // the read error is the one to report
    return e;
  }
  if (int e = reader.Close(); e != 0) return e;
  config = std::move(read);
  return 0;
}

int WriteDoorConfig(std::string_view dosName, const DoorConfig& config) {
  std::string bytes;
  DoorConfig values = config;  // Lines() hands out pointers, so walk a copy
  for (const std::string* value : values.Lines()) {
    bytes += *value;
    bytes += "\r\n";
  }
  platform::DosFile file;
  if (int e = file.Create(dosName); e != 0) return e;
  if (int e = file.Write(bytes.data(), bytes.size()); e != 0) {
    (void)file.Close();  // the write error is the one to report
    return e;
  }
  return file.Close();
}

}  // namespace dialdex::toolkit
