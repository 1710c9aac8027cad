#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/System/IPrintable.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {

// The ICE component of a candidate: 1 RTP, 2 RTCP, 257 any other component number.
enum class IceComponentId : uint16_t {
    kRtp = 1,
    kRtcp = 2,
    kUnknown = 257,
};

std::ostream& operator<<(std::ostream& stream, const IceComponentId& componentId);

// A candidate pair that ICE has validated, as the DTLS layer sees it. Its printed form carries no
// ICE password.
class IDtlsIceConnection : public system::IPrintable {
public:
    ~IDtlsIceConnection() override = default;

    // The remote endpoint as sender, the local one as receiver.
    virtual std::shared_ptr<network::SenderReceiverSocketAddressPair> GetAddressPair() const = 0;
    // Pong minus ping time of the last verified connectivity check that this end sent; empty before one.
    virtual std::optional<std::chrono::microseconds> GetLastVerifiedRoundTripTime() const = 0;
    // The ICE components of the pair's candidate.
    virtual std::vector<IceComponentId> GetComponentIds() const = 0;
    // Whether the local credentials have STUN switched off (a=x-disable-stun).
    virtual bool IsLocalStunDisabled() const = 0;
};

// The validated pairs of one peer connection and the event of a new one.
class IDtlsIceConnections {
public:
    // The new pair and the socket it runs on; returns false once its target is gone, which removes it.
    using NewConnectionListenerType = std::function<bool(const std::shared_ptr<IDtlsIceConnection>& connection,
                                                         const std::shared_ptr<network::ISocketReaderWriter>& socket)>;

    virtual ~IDtlsIceConnections() = default;

    // The validated pair whose remote end is the pair's sender and whose local socket (protocol and
    // port) is that of the pair's receiver. Writes the out-parameter only when it returns true.
    virtual bool TryGetConnection(const network::SenderReceiverSocketAddressPair& addressPair,
                                  std::shared_ptr<IDtlsIceConnection>* connection) const = 0;
    // Raised on the connection's network thread when ICE has validated a new pair.
    virtual std::unique_ptr<disposable::IDisposable> RegisterNewConnectionEventHandler(
        const NewConnectionListenerType& listener) = 0;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
