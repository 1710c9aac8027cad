#pragma once

#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Rtcp/IRtcpMessageHandlerServices.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The DTLS context retrievers of one connection's media sections, over its DTLS context manager: the
// factory's one retriever for sections that share the connection's transport.
class ConnectionDtlsContextRetrieverFactory final : public IRtcpDtlsContextRetrieverFactory {
public:
    ConnectionDtlsContextRetrieverFactory(std::shared_ptr<const IDtlsContextRetrieverFactory> factory,
                                          std::shared_ptr<const dtls::IDtlsContextManager> dtlsContextManager);

    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::vector<std::shared_ptr<sdp::SdpMedia>>& media) const override;

private:
    const std::shared_ptr<const IDtlsContextRetrieverFactory> factory_;
    const std::shared_ptr<const dtls::IDtlsContextManager> dtlsContextManager_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
