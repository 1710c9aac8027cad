#pragma once

#include "Common/Logging/LogStatement.h"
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

// Checks the tag of every received SRTP payload (RFC 3711 section 3.3: ROC estimated, tag compared
// in constant time, then the replay list) and records its index in the stream's roll-over counter for
// the decrypting stage right after it. A payload that fails, a replay, one whose footer is not the
// profile's tag, or one that comes before any keychain is set is dropped with a throttled warning;
// nothing a peer sends makes it throw. Other payloads pass. Runs on the stream pipeline's thread.
class AuthenticationTagVerifyingRtpStreamSource final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    AuthenticationTagVerifyingRtpStreamSource(const std::shared_ptr<RtpAuthenticationTagVerifier>& verifier,
                                              const std::shared_ptr<RtpKeychainProvider>& keychainProvider,
                                              const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override { *stream << "AuthenticationTagVerifyingRtpStreamSource[]"; }
    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

    // For trying candidate keys on a received packet before a keychain is installed.
    bool AuthenticateBuffer(const std::shared_ptr<const IRtpHeader>& header,
                            const std::shared_ptr<const memory::IBuffer>& buffer,
                            const std::shared_ptr<RtpKeychain>& keychain) const;

private:
    const std::shared_ptr<RtpAuthenticationTagVerifier> verifier_;
    const std::shared_ptr<RtpKeychainProvider> keychainProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    // Per stream, so a flood on one stream leaves the warnings of the others alone.
    logging::SiteThrottle dropThrottle_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
