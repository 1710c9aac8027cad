#pragma once

#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes the DTLS context retriever of one stream's SDP media: enabled over DTLS-negotiated or SDP
// crypto keys, disabled for unprotected media.
class IDtlsContextRetrieverSource {
public:
    virtual ~IDtlsContextRetrieverSource() = default;

    virtual std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia) const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
