/*
 * Builds both sides of a host from plain values. One half lays out three files as zero-filled byte
 * strings, sets fields at fixed offsets and writes them to disk. The other half puts handlers and
 * an information block into a Machine and points the vectors at them, so that HostLink finds a
 * host there. The handlers share one ResidentHost with the caller: input is taken from it, output
 * and call counts are added to it.
 */
#include "host/host_stand_in.h"

#include <fstream>

#include "host/host_config.h"
#include "host/host_link.h"
#include "platform/dos_services.h"

namespace dialdex::host {

using platform::FarPtr;
using platform::Machine;
using platform::Registers;

namespace {

void PutByte(std::string& b, std::size_t at, std::uint8_t v) {
  // Bytes past the end are dropped, so a small configSize yields a cut-off image.
  if (at < b.size()) b[at] = static_cast<char>(v);
}
void PutWord(std::string& b, std::size_t at, std::int32_t v) {
  // Low byte first: 256 becomes 00 01, and -1 becomes FF FF.
  PutByte(b, at, static_cast<std::uint8_t>(v & 0xFF));
  PutByte(b, at + 1, static_cast<std::uint8_t>((v >> 8) & 0xFF));
}
void PutDword(std::string& b, std::size_t at, std::int32_t v) {
  auto u = static_cast<std::uint32_t>(v);
  PutWord(b, at, static_cast<std::int32_t>(u & 0xFFFF));
  PutWord(b, at + 2, static_cast<std::int32_t>(u >> 16));
}
void PutText(std::string& b, std::size_t at, const std::string& text) {
  // A single length byte precedes the text, so anything after 255 characters is cut. "ANN CALLER"
  // becomes 10 and then its ten characters.
  std::size_t n = text.size() < 255 ? text.size() : 255;
  PutByte(b, at, static_cast<std::uint8_t>(n));
  for (std::size_t i = 0; i < n; ++i) PutByte(b, at + 1 + i, static_cast<std::uint8_t>(text[i]));
}

bool WriteWhole(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// Fixed places of the resident host in machine memory.
constexpr FarPtr kInfoBlock{0x0040, 0x7000};
constexpr FarPtr kServices{0x0010, 0x7100};
constexpr FarPtr kVideoHook{0x0020, 0x7100};
constexpr FarPtr kKeyboardHook{0x0030, 0x7100};

}  // namespace

std::string BuildConfigImage(const StandInHostFiles& v) {
  namespace o = config_offset;
  std::string b(v.configSize, '\0');
  PutText(b, o::boardName, v.boardName);
  PutWord(b, o::node, v.node);
  PutWord(b, o::nodeCount, v.nodeCount);
  PutWord(b, o::version, v.version);
  PutText(b, o::dataDir, v.dataDir);
  PutDword(b, o::userRecordNumber, v.userRecordNumber);
  PutByte(b, o::logonTime, v.logonHour);
  PutByte(b, o::logonTime + 1, v.logonMinute);
  PutByte(b, o::ansi, v.ansi);
  PutWord(b, o::timeLimit, v.timeLimit);
  PutByte(b, o::flagA, v.flagA);
  PutByte(b, o::flagNl, v.flagNl);
  PutByte(b, o::flagC, v.flagC);
  PutByte(b, o::flagS, v.flagS);
  PutByte(b, o::waitMethod, v.waitMethod);
  PutByte(b, o::statusFg, v.statusFg);
  PutByte(b, o::statusBg, v.statusBg);
  PutByte(b, o::flagI, v.flagI);
  return b;
}

std::string BuildUserFile(const StandInHostFiles& v) {
  std::string header(12, '\0');
  PutWord(header, 2, v.userRecordSize);
  PutDword(header, 4, v.userDataOffset);
  // Kept at 12 or more, or start - 12 would wrap to a huge size. An offset of 100 puts 88 zero
  // bytes between the header and the first record.
  std::size_t start = v.userDataOffset > 12 ? static_cast<std::size_t>(v.userDataOffset) : 12;
  std::string b = header + std::string(start - 12, '\0');
  for (const StandInUser& u : v.users) {
    std::string record(v.userRecordSize, '\0');
    PutText(record, 17, u.name);
    PutWord(record, 206, u.accessLevel);
    PutWord(record, 208, u.secondLevel);
    b += record;
  }
  return b;
}

std::string BuildNodesFile(const StandInHostFiles& v) {
  // The default -1 with one node gives 1 + 1 = 2 records; a negative sum ends as an empty file.
  int records = v.nodeRecords >= 0 ? v.nodeRecords : v.nodeCount + 1;
  if (records < 0) records = 0;
  return std::string(static_cast<std::size_t>(records) * kNodeRecordSize, '\0');
}

bool WriteHostFiles(const std::string& configDir, const std::string& dataDir, const StandInHostFiles& values) {
  const std::string& data = dataDir.empty() ? configDir : dataDir;
  // Stops at the first failure and leaves the files already written. The dataDir argument decides
  // where the files go; values.dataDir only goes into the image.
  return WriteWhole(configDir + "/CONFIG.SL2", BuildConfigImage(values)) &&
         WriteWhole(data + "/USER.SL2", BuildUserFile(values)) &&
         WriteWhole(data + "/NODES.SL2", BuildNodesFile(values));
}

std::shared_ptr<ResidentHost> InstallResidentHost(Machine& machine, ResidentHostOptions options) {
  auto host = std::make_shared<ResidentHost>();
  host->infoBlock = kInfoBlock;
  host->videoHook = kVideoHook;
  host->keyboardHook = kKeyboardHook;
  // Taken before the hooks go in: afterwards these would be the hooks themselves, and each would
  // call itself without end.
  host->biosVideo = machine.GetVector(0x10);
  host->biosKeyboard = machine.GetVector(0x16);

  std::uint32_t block = kInfoBlock.Linear();
  machine.PokeByte(block + info_offset::exchangeEnabled, options.exchangeEnabled ? 1 : 0);
  machine.PokeWord(block + info_offset::keptVideoVector, host->biosVideo.offset);
  machine.PokeWord(block + info_offset::keptVideoVector + 2, host->biosVideo.segment);
  machine.PokeWord(block + info_offset::keptKeyboardVector, host->biosKeyboard.offset);
  machine.PokeWord(block + info_offset::keptKeyboardVector + 2, host->biosKeyboard.segment);

  // The handlers own nothing: once the returned pointer is dropped, services and hooks do nothing
  // and calls no longer reach the BIOS, so the caller must keep it while the machine is in use.
  std::weak_ptr<ResidentHost> weak = host;
  Machine* m = &machine;
  bool answers = options.answersInfoRequest;
  machine.SetHandler(kServices, [weak, answers](Registers& r) {
    auto h = weak.lock();
    if (!h) return;
    switch (r.ax) {
      case 5:
        if (!h->input.empty()) {
          r.set_bl(h->input.front());
          h->input.pop_front();
        } else {
          r.set_bl(0);
        }
        break;
      case 6: h->output.push_back(static_cast<char>(r.bl())); break;
      case 199:
        // A request needs 0 in CX; otherwise, or with answers off, the registers stay as they came
        // and StartUp finds no block.
        if (answers && r.cx == 0) {
          r.cx = 0x736C;
          r.ax = kInfoBlock.segment;
          r.bx = kInfoBlock.offset;
        }
        break;
      default: break;
    }
  });
  machine.SetHandler(kVideoHook, [weak, m](Registers& r) {
    auto h = weak.lock();
    if (!h) return;
    ++h->videoCalls;
    // Chains to the vector found at installation, not to the live one, which may be this hook.
    platform::CallHandlerAt(*m, h->biosVideo, 0x10, r);
  });
  machine.SetHandler(kKeyboardHook, [weak, m](Registers& r) {
    auto h = weak.lock();
    if (!h) return;
    ++h->keyboardCalls;
    platform::CallHandlerAt(*m, h->biosKeyboard, 0x16, r);
  });
  machine.SetVector(kSignatureVector, kHostSignature);
  machine.SetVector(kHostServiceVector, kServices);
  machine.SetVector(0x10, kVideoHook);
  machine.SetVector(0x16, kKeyboardHook);
  return host;
}

}  // namespace dialdex::host
