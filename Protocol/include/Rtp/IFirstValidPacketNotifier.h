#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/RtpMessageHandlerSourceKey.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <cstddef>
#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The first valid packet of every receive source, announced once per source key. A listener that
// answers false is removed after the call.
class IFirstValidPacketNotifier {
public:
    using InternalDelegateType =
        std::function<bool(const StreamIdentifier& streamIdentifier, const RtpMessageHandlerSourceKey& key,
                           const std::shared_ptr<network::ISocketReaderWriter>& socket,
                           const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                           const size_t& mediaIndex, const std::shared_ptr<pipeline::Payload>& payload)>;

    virtual ~IFirstValidPacketNotifier() = default;

    virtual std::unique_ptr<disposable::IDisposable> RegisterFirstValidPacket(const InternalDelegateType& delegate) = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
