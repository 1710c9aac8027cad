#pragma once

#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the DTLS context retriever of media descriptions of a connection: keys from a description's
// crypto line when it has one, else from the connection's DTLS contexts. Never null.
class IDtlsContextRetrieverFactory {
public:
    virtual ~IDtlsContextRetrieverFactory() = default;

    virtual std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<sdp::SdpMedia>& sdpMedia) const = 0;

    // One retriever for sections that share a transport. Unless overridden, the first section's;
    // one that protects nothing, reported, for no section.
    virtual std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::vector<std::shared_ptr<sdp::SdpMedia>>& sdpMedias) const;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
