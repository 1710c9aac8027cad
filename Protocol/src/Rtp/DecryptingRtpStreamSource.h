#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Rtp/RtpKeychainProvider.h"
#include "Rtp/RtpPayloadCryptographer.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpRolloverCounter.h"

#include <cstdint>
#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// Turns an authenticated SRTP payload into an RTP payload (RFC 3711 section 4.1.1): the payload
// part decrypted under the index the verifying stage recorded in the shared roll-over counter; the
// fixed header and the tag dropped, the header extension kept in front. Other payloads pass as they
// are. Runs on the stream pipeline's thread, right after the verifying stage.
class DecryptingRtpStreamSource final : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    DecryptingRtpStreamSource(const std::shared_ptr<RtpPayloadCryptographerFactory>& cryptographerFactory,
                              const std::shared_ptr<RtpRolloverCounter>& rolloverCounter,
                              const std::shared_ptr<RtpKeychainProvider>& keychainProvider,
                              const std::shared_ptr<memory::BufferFactory>& bufferFactory,
                              const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override { *stream << "DecryptingRtpStreamSource[]"; }

    void ApplyFilter(Flow payload, const pipeline::MediaSinkHandler2<Flow>& sink) override;

private:
    // Whether the payload and its one block are held by the road alone, so its bytes may be rewritten.
    static bool IsSoleHolder(const std::shared_ptr<pipeline::Payload>& payload);
    // The keychain's session keys for the index, kept for the indexes of its one batch.
    void TakeKeys(const std::shared_ptr<RtpKeychain>& keychain, uint64_t index);
    // Passes on a new payload of the media and the decrypted info, the other fields the payload's.
    static void PassRebuilt(const std::shared_ptr<pipeline::Payload>& payload, memory::Buffer2&& media,
                            const pipeline::rtp::RtpPayloadInfo& decrypted,
                            const pipeline::MediaSinkHandler2<Flow>& sink);

    const std::shared_ptr<RtpPayloadCryptographerFactory> cryptographerFactory_;
    const std::shared_ptr<RtpRolloverCounter> rolloverCounter_;
    const std::shared_ptr<RtpKeychainProvider> keychainProvider_;
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Made at the first SRTP payload, for the profile of the keychain then installed.
    std::shared_ptr<RtpPayloadCryptographer> cryptographer_;
    // The keychain the keys were taken from, held so that a keychain set later is never taken for it.
    std::shared_ptr<RtpKeychain> keyedKeychain_;
    const memory::Buffer2* salt_ = nullptr;
    const memory::Buffer2* key_ = nullptr;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
