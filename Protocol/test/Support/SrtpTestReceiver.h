#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtp/RtpAuthenticationTagVerifier.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographer.h"
#include "Rtp/RtpRolloverCounter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// The receiving SRTP stages in one place, as the RTP receive pipeline runs them per packet: the tag
// verification (which alone moves the roll-over counter and replay list on), then decryption at the
// index the verification took.
class SrtpTestReceiver {
public:
    SrtpTestReceiver(const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile,
                     const std::shared_ptr<const protocol::crypto::SrtpCryptoKey>& key, uint32_t rolloverCount = 0);

    // False, with *rtp untouched, for a packet that is dropped.
    bool Unprotect(const std::vector<uint8_t>& srtp, std::vector<uint8_t>* rtp);

    const rtp::RtpRolloverCounter& GetRolloverCounter() const { return *rolloverCounter_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile_;
    const std::shared_ptr<rtp::RtpRolloverCounter> rolloverCounter_;
    const std::shared_ptr<rtp::RtpKeychain> keychain_;
    const std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer_;
    const std::shared_ptr<rtp::RtpAuthenticationTagVerifier> verifier_;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
