#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/SrtpCryptoKey.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtp/RtpAuthenticationTagCalculator.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographer.h"
#include "Rtp/RtpRolloverCounter.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// The sending SRTP stages in one place, as the RTP send pipeline runs them per packet: the
// roll-over counter takes the sequence number under its estimated ROC, then the payload is
// encrypted and the tag appended, with keys from one keychain. RTP packets from RtpTestPacket.
class SrtpTestSender {
public:
    SrtpTestSender(const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile,
                   const std::shared_ptr<const protocol::crypto::SrtpCryptoKey>& key, uint32_t rolloverCount = 0);

    std::vector<uint8_t> Protect(const std::vector<uint8_t>& rtp);

    const rtp::RtpRolloverCounter& GetRolloverCounter() const { return *rolloverCounter_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile_;
    const std::shared_ptr<rtp::RtpRolloverCounter> rolloverCounter_;
    const std::shared_ptr<rtp::RtpKeychain> keychain_;
    const std::shared_ptr<rtp::RtpPayloadCryptographer> cryptographer_;
    const std::shared_ptr<rtp::RtpAuthenticationTagCalculator> tagCalculator_;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
