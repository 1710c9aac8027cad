#pragma once

#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Makes the DTLS context retriever of one media description of a connection: keys from the
// description's crypto line when it has one, else from the connection's DTLS contexts. Never null.
class IDtlsContextRetrieverFactory {
public:
    virtual ~IDtlsContextRetrieverFactory() = default;

    virtual std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<sdp::SdpMedia>& sdpMedia) const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
