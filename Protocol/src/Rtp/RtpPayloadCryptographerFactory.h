#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtp/RtpPayloadCryptographer.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Makes payload cryptographers, each with a cipher of its own.
class RtpPayloadCryptographerFactory {
public:
    explicit RtpPayloadCryptographerFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory);

    // Warns when the profile's cipher is not AES counter mode; the cryptographer uses AES counter
    // mode all the same. The profile is read for that check only.
    std::shared_ptr<RtpPayloadCryptographer> CreateRtpPayloadCryptographer(
        const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
