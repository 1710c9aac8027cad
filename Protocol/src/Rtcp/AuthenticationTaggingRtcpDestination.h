#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtcp/RtcpAuthenticationTagCalculator.h"
#include "Rtcp/RtcpPayloadFilter.h"
#include "Rtp/RtpKeychain.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Send side, last of the protection stages: appends the SRTCP tag of the finished packet as a
// fragment of its own and grows the footer by its length.
class AuthenticationTaggingRtcpDestination final : public RtcpPayloadFilter {
public:
    AuthenticationTaggingRtcpDestination(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                         std::shared_ptr<RtcpAuthenticationTagCalculator> calculator,
                                         std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile,
                                         std::shared_ptr<rtp::RtpKeychain> keychain);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<RtcpAuthenticationTagCalculator> calculator_;
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile_;
    const std::shared_ptr<rtp::RtpKeychain> keychain_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
