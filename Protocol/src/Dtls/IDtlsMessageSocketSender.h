#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// Writes an engine's flight to the remote end of an address pair.
class IDtlsMessageSocketSender {
public:
    virtual ~IDtlsMessageSocketSender() = default;

    virtual void SendMessage(const memory::Buffer2View<const uint8_t*>& message,
                             const std::shared_ptr<network::ISocketReaderWriter>& socket,
                             const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) = 0;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
