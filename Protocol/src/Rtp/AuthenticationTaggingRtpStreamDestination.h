#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"
#include "Rtp/RtpAuthenticationTagCalculator.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpRolloverCounter.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Appends the SRTP tag (RFC 3711 section 4.2: HMAC-SHA1 over the serialised packet and the send
// roll-over counter, cut to the profile's length) into the room reserved on the assembly line, and
// counts it as the line's footer. Runs after encryption and header serialisation, on the send
// pipeline's thread. A line without room for the tag is dropped, never sent untagged.
class AuthenticationTaggingRtpStreamDestination final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    AuthenticationTaggingRtpStreamDestination(std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                              std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator,
                                              std::shared_ptr<const RtpRolloverCounter> rolloverCounter,
                                              std::shared_ptr<RtpKeychain> keychain,
                                              std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override { *stream << "AuthenticationTaggingRtpStreamDestination[]"; }
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;
    // The longest tag of the profiles DTLS-SRTP negotiates.
    size_t GetPotentialSizeAddedToContainer() const override { return GetLongestTagLength(); }
    static size_t GetLongestTagLength();

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const RtpAuthenticationTagCalculator> tagCalculator_;
    const std::shared_ptr<const RtpRolloverCounter> rolloverCounter_;
    const std::shared_ptr<RtpKeychain> keychain_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
