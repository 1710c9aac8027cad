#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographer.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpRolloverCounter.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The SRTP encryption stage of the send pipeline (RFC 3711 section 4.1.1): encrypts the payload
// part of the packet under assembly (everything behind the RTP header and header extension) with
// AES-128 counter mode under the packet index ROC * 2^16 + SEQ, writes the cipher text back over
// the plain text and marks the packet SRTP. The header is written after it, in clear, and the
// authentication tag appended after that. Only RTP packets are touched.
//
// The payload is encrypted where it lies in the line, which no one else holds; a packet costs no
// allocation here beyond the small Payload that publishes it. Confined to the send pipeline's thread.
class EncryptingRtpStreamDestination final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    // The largest payload encrypted; a larger one is dropped.
    static constexpr size_t kTemporaryBufferSize = 8192;

    EncryptingRtpStreamDestination(std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                   std::shared_ptr<const RtpPayloadCryptographerFactory> cryptographerFactory,
                                   std::shared_ptr<const RtpRolloverCounter> rolloverCounter,
                                   std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                   std::shared_ptr<RtpKeychain> keychain, std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    // The keychain's session key of the label for the index, moving it to the index's key batch.
    const memory::Buffer2& GetSessionKey(RtpKeychain::Label label, uint64_t packetIndex);

    // Passed in.
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const RtpPayloadCryptographerFactory> cryptographerFactory_;
    const std::shared_ptr<const RtpRolloverCounter> rolloverCounter_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<RtpKeychain> keychain_;
    const std::shared_ptr<logging::Logger> logger_;
    // Made at the first RTP packet, with the keychain's profile then.
    std::shared_ptr<RtpPayloadCryptographer> cryptographer_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
