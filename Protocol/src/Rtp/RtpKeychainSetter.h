#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtp/RtpHeaderAndFullBuffer.h"
#include "Rtp/IRtpAuthenticationTagVerifier.h"
#include "Rtp/RtpKeychainFactory.h"
#include "Rtp/RtpKeychainProvider.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Chooses the remote master key of a received RTP stream: builds a keychain for every remote
// candidate of the stream's DTLS context retriever and keeps the one under which a received packet
// authenticates, in the stream's keychain provider. The RTP message handler calls it for each packet
// until a keychain is set, and drops the packets it refuses. Runs on the stream's receiving thread.
class RtpKeychainSetter {
public:
    RtpKeychainSetter(const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
                      const std::shared_ptr<const IRtpAuthenticationTagVerifier>& authenticationTagVerifier,
                      const std::shared_ptr<RtpKeychainProvider>& rtpKeychainProvider,
                      const std::shared_ptr<const RtpKeychainFactory>& rtpKeychainFactory,
                      const std::shared_ptr<logging::Logger>& logger);
    RtpKeychainSetter(const RtpKeychainSetter&) = delete;
    RtpKeychainSetter& operator=(const RtpKeychainSetter&) = delete;

    // True when a keychain is set, by this packet or an earlier one. Throws when the retriever is
    // not enabled.
    bool TrySetKeychain(const RtpHeaderAndFullBuffer& packet);
    bool IsKeychainSet() const { return isKeychainSet_; }

private:
    const std::shared_ptr<protocol::crypto::IDtlsContextRetriever> dtlsContextRetriever_;
    const std::shared_ptr<const IRtpAuthenticationTagVerifier> authenticationTagVerifier_;
    const std::shared_ptr<RtpKeychainProvider> rtpKeychainProvider_;
    const std::shared_ptr<const RtpKeychainFactory> rtpKeychainFactory_;
    // Its own, so that its throttle is the setter's.
    const std::shared_ptr<logging::Logger> logger_;
    bool isKeychainSet_ = false;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
