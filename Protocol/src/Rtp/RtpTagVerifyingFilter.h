#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Rtp/RtpAuthenticationTagVerifier.h"
#include "Rtp/RtpKeychainProvider.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The SRTP tag check of a received stream as a pipeline stage: an SRTP payload passes only when its
// tag verifies under the stream's keychain, which also takes its index into the stream's roll-over
// counter for the decrypting stage; any other is dropped with a throttled warning. Payloads of other
// media types pass. On the stream pipeline's thread.
class RtpTagVerifyingFilter final : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    RtpTagVerifyingFilter(std::shared_ptr<const RtpAuthenticationTagVerifier> verifier,
                          std::shared_ptr<RtpKeychainProvider> keychainProvider,
                          std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override { *stream << "RtpTagVerifyingFilter[]"; }

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

private:
    const std::shared_ptr<const RtpAuthenticationTagVerifier> verifier_;
    const std::shared_ptr<RtpKeychainProvider> keychainProvider_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
