/*
 * Installs a simulated host in a Machine by writing its information block, registering three
 * handlers and pointing the interrupt vectors at them. Services exchange characters through the
 * queues in the shared ResidentHost, while the video and keyboard hooks count calls and chain to
 * the earlier vectors. The caller must keep the returned pointer, because the handlers do nothing
 * once it is gone.
 */
#include "present_host/resident_host.h"

#include "host/host_config.h"
#include "host/host_link.h"
#include "platform/pc/dos_services.h"

namespace dialdex::present_host {

using platform::FarPtr;
using platform::Machine;
using platform::Registers;

namespace {

// Fixed places of the resident host in machine memory.
constexpr FarPtr kInfoBlock{0x0040, 0x7000};
constexpr FarPtr kServices{0x0010, 0x7100};
constexpr FarPtr kVideoHook{0x0020, 0x7100};
constexpr FarPtr kKeyboardHook{0x0030, 0x7100};

}  // namespace

std::shared_ptr<ResidentHost> InstallResidentHost(Machine& machine, ResidentHostOptions options) {
  auto host = std::make_shared<ResidentHost>();
  host->infoBlock = kInfoBlock;
  host->videoHook = kVideoHook;
  host->keyboardHook = kKeyboardHook;
  // Both vectors are read before the hooks replace them; read later, each hook would chain to
  // itself without end.
  host->biosVideo = machine.GetVector(0x10);
  host->biosKeyboard = machine.GetVector(0x16);

  std::uint32_t block = kInfoBlock.Linear();
  machine.PokeByte(block + host::info_offset::exchangeEnabled, options.exchangeEnabled ? 1 : 0);
  // Each kept vector is stored offset first, with its segment two bytes on.
  machine.PokeWord(block + host::info_offset::keptVideoVector, host->biosVideo.offset);
  machine.PokeWord(block + host::info_offset::keptVideoVector + 2, host->biosVideo.segment);
  machine.PokeWord(block + host::info_offset::keptKeyboardVector, host->biosKeyboard.offset);
  machine.PokeWord(block + host::info_offset::keptKeyboardVector + 2, host->biosKeyboard.segment);

  // A weak pointer keeps the handlers from prolonging the host's life.
  std::weak_ptr<ResidentHost> weak = host;
  Machine* m = &machine;
  bool answers = options.answersInfoRequest;
  machine.SetHandler(kServices, [weak, answers](Registers& r) {
    auto h = weak.lock();
    if (!h) return;
    // The whole of AX selects the service, so a nonzero AH matches none of the small numbers.
    switch (r.ax) {
      case 5:
        if (!h->input.empty()) {
          r.set_bl(h->input.front());
          h->input.pop_front();
        } else {
          // Zero means no input is waiting, so a queued zero byte looks the same to the door.
          r.set_bl(0);
        }
        break;
      case 6: h->output.push_back(static_cast<char>(r.bl())); break;
      case 199:
        // Answered only when CX comes in as 0; the block's address then returns as AX:BX =
        // 0040:7000. Otherwise the registers stay untouched.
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
    // The same registers are passed on, so the caller sees what the earlier handler leaves in
    // them.
    platform::CallHandlerAt(*m, h->biosVideo, 0x10, r);
  });
  machine.SetHandler(kKeyboardHook, [weak, m](Registers& r) {
    auto h = weak.lock();
    if (!h) return;
    ++h->keyboardCalls;
    platform::CallHandlerAt(*m, h->biosKeyboard, 0x16, r);
  });
  machine.SetVector(host::kSignatureVector, host::kHostSignature);
  machine.SetVector(host::kHostServiceVector, kServices);
  machine.SetVector(0x10, kVideoHook);
  machine.SetVector(0x16, kKeyboardHook);
  return host;
}

}  // namespace dialdex::present_host
