#pragma once

#include "Common/Logging/Logger.h"
#include "Dtls/IDtlsMessageSocketSender.h"
#include "Protocol/Dtls/DtlsMessageReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// Sends a flight as datagrams of whole records, none larger than the engine's MTU (a flight the library
// wrote as several records no longer leaves as one oversized datagram), and logs each record at Debug.
// Keeps no state and retries nothing: a lost flight is sent again when the response monitor times out.
class DtlsMessageSocketSender : public IDtlsMessageSocketSender,
                                public std::enable_shared_from_this<DtlsMessageSocketSender> {
public:
    DtlsMessageSocketSender(const std::shared_ptr<const DtlsMessageReader>& dtlsMessageReader,
                            const std::shared_ptr<logging::Logger>& logger);

    void SendMessage(const memory::Buffer2View<const uint8_t*>& message,
                     const std::shared_ptr<network::ISocketReaderWriter>& socket,
                     const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;

private:
    const std::shared_ptr<const DtlsMessageReader> dtlsMessageReader_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
