#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// The DTLS side of one shared UDP socket: every DTLS datagram of the socket enters here and reaches the
// handler of its address pair. Handlers exist only for pairs that ICE has validated, at most
// kMaximumHandlers per socket. Datagrams are handled on the thread that reads the socket.
class IDtlsMessageHandlerManager {
public:
    virtual ~IDtlsMessageHandlerManager() = default;

    // The socket's DTLS role (true: active, the client) and the remote media section whose
    // a=fingerprint the peers must match. Any thread; the latest call wins.
    virtual void Initialize(bool isActive, const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia) = 0;
    // One received DTLS datagram: the remote endpoint as sender, the local endpoint as receiver. False
    // when no handler is ready for the pair or the handler refused the datagram.
    virtual bool TryHandleMessage(const memory::Buffer2View<const uint8_t*>& message,
                                  const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                  const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;
    // Stops the pending retransmission timers of every handler, when the socket goes: on the socket's
    // thread, or once the socket no longer reads.
    virtual void CloseResponseMonitors() = 0;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
