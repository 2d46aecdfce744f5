#include "platform/terminal/telnet_codec.h"

#include <libtelnet.h>

#include <stdexcept>
#include <utility>

#include "platform/terminal/telnet_subnegotiation.h"

namespace dialdex::platform {
namespace {

// What the door agrees to when the client asks, and offers itself. ECHO is
// the door's only: it draws every key itself, the client must not.
const telnet_telopt_t kOptions[] = {
    {TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
    {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
    {-1, 0, 0},
};

}  // namespace

struct TelnetCodec::Impl {
  telnet_t* telnet = nullptr;
  SubnegotiationFilter subnegotiations;
  std::string data;
  std::string wire;
  TelnetTerminalQuery terminal;

  static void OnEvent(telnet_t*, telnet_event_t* event, void* self) {
    auto* impl = static_cast<Impl*>(self);
    switch (event->type) {
      case TELNET_EV_DATA:
        impl->data.append(event->data.buffer, event->data.size);
        break;
      case TELNET_EV_SEND:
        impl->wire.append(event->data.buffer, event->data.size);
        break;
      default:
        impl->terminal.Note(impl->telnet, *event);
        // Other commands, warnings: nothing the door acts on (subnegotiations
        // other than the answers the door asked for never reach libtelnet).
        // After a protocol error libtelnet starts over with plain data.
        break;
    }
  }
};

TelnetCodec::TelnetCodec() : impl_(std::make_unique<Impl>()) {
  impl_->telnet = telnet_init(kOptions, &Impl::OnEvent, 0, impl_.get());
  if (!impl_->telnet) throw std::runtime_error("telnet_init failed");
  telnet_negotiate(impl_->telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
  telnet_negotiate(impl_->telnet, TELNET_WILL, TELNET_TELOPT_SGA);
  telnet_negotiate(impl_->telnet, TELNET_WILL, TELNET_TELOPT_BINARY);
  telnet_negotiate(impl_->telnet, TELNET_DO, TELNET_TELOPT_BINARY);
}

TelnetCodec::~TelnetCodec() { telnet_free(impl_->telnet); }

void TelnetCodec::Receive(std::string_view wire) {
  const std::string rest = impl_->subnegotiations.Pass(wire);
  // libtelnet takes the bytes up to each refusal of the terminal type before
  // the refusal counts: what came before it is answered in its order,
  // however the bytes were cut into reads.
  std::string_view left(rest);
  while (!left.empty()) {
    bool refused = false;
    const std::size_t n = impl_->terminal.Scan(left, &refused);
    telnet_recv(impl_->telnet, left.data(), n);
    if (refused) impl_->terminal.NoteRefusal();
    left.remove_prefix(n);
  }
}

void TelnetCodec::Send(std::string_view data) {
  if (!data.empty()) telnet_send(impl_->telnet, data.data(), data.size());
}

void TelnetCodec::AskTerminal() { impl_->terminal.Ask(impl_->telnet); }

const TelnetTerminalQuery& TelnetCodec::TerminalQuery() const { return impl_->terminal; }

std::string TelnetCodec::TakeData() { return std::exchange(impl_->data, {}); }

std::string TelnetCodec::TakeWire() { return std::exchange(impl_->wire, {}); }

}  // namespace dialdex::platform
