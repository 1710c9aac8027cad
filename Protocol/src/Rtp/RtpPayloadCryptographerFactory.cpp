/*
 * Builds cryptographers that each own a new AES-128 counter mode cipher, while the buffer factory
 * is shared by all of them.
 */
#include "Rtp/RtpPayloadCryptographerFactory.h"

#include "Common/Crypto/Aes128CtrCipher.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {

RtpPayloadCryptographerFactory::RtpPayloadCryptographerFactory(
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)) {}

std::shared_ptr<RtpPayloadCryptographer> RtpPayloadCryptographerFactory::CreateRtpPayloadCryptographer(
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile>& profile) const {
    // The profile must not be null where this assertion is evaluated; it is read for nothing else
    // here.
    TAVRIN_DEBUG_ASSERT(profile->Cipher == protocol::crypto::CipherType::AesCounterMode,
                        "We currently only support AesCounterMode, but an RtpPayloadCryptographer was created with ["
                            << profile->Cipher << "]");
    // A new cipher per call keeps cipher contexts apart, so two cryptographers do not disturb each
    // other's operations.
    return std::make_shared<RtpPayloadCryptographer>(bufferFactory_,
                                                     std::make_shared<tavrin::crypto::Aes128CtrCipher>(bufferFactory_));
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
