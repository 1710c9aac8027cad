#pragma once

#include "Common/Crypto/IBase64Codec.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IDtlsContextRetrieverFactory.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Chooses the key source of media sections by their m= line protocol and a=crypto lines: none for an
// unprotected protocol, the a=crypto key (decoded with the codec) when there is one, else the DTLS
// contexts of the given manager. Each call makes a new retriever; keeps nothing between calls. Any
// thread.
class IDtlsContextRetrieverFactory final : public rtcp::IDtlsContextRetrieverFactory {
public:
    explicit IDtlsContextRetrieverFactory(std::shared_ptr<tavrin::crypto::IBase64Codec> base64Codec);

    // Throws TavrinException for a protected section with more than one a=crypto line, an unknown
    // crypto suite or a key that does not decode to the suite's key and salt.
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<sdp::SdpMedia>& sdpMedia) const override;

    // The last section's protocol decides whether the media is protected, and the last a=crypto line
    // of any section gives the key. Sections that disagree on protection, or an a=crypto line after a
    // section without one, are reported and do not stop the choice. Throws as the one-section form.
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> CreateDtlsContextRetriever(
        const std::shared_ptr<const dtls::IDtlsContextManager>& dtlsContextManager,
        const std::vector<std::shared_ptr<sdp::SdpMedia>>& sdpMedias) const override;

private:
    const std::shared_ptr<tavrin::crypto::IBase64Codec> base64Codec_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
