/*
 * Replaces the sound in a raw PCM audio payload with silence of the same byte length, leaving the
 * buffer of the payload passed in untouched.
 */
#include "Media/Audio/AudioMuteStrategy.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <cstring>

namespace tavrin {
namespace media {
namespace audio {

std::shared_ptr<pipeline::Payload> AudioMuteStrategy::DoMute(const std::shared_ptr<pipeline::Payload>& payload) const {
    TAVRIN_CHECK(payload->GetMediaType() == pipeline::MediaType::kAudio,
                 "Cannot mute non-Audio packets, received: [" << payload->GetMediaType() << "]");
    const auto protocol = payload->GetMediaProtocol();
    // Silence is written as zero bytes, which means sample value 0 in integer PCM and 0.0 in IEEE
    // float. In a format such as u-law a zero byte is a loud sample, so other protocols are
    // refused.
    TAVRIN_CHECK(protocol == pipeline::MediaProtocol::kPcm || protocol == pipeline::MediaProtocol::kPcmFloat ||
                     protocol == pipeline::MediaProtocol::kPcmD || protocol == pipeline::MediaProtocol::kPcmFloatD,
                 "Input format cannot be muted: [" << protocol << "]");
    const size_t size = payload->GetMediaData()->GetSize();
    auto silence = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
    // An empty payload gets an empty buffer, and no pointer into it is requested.
    if (size != 0) {
        std::memset(silence->GetDirectPointer(0, size)->GetPointer(), 0, size);
    }
    pipeline::PayloadBuilder builder(payload);
    return builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(silence)).BuildPayloadWithMoving();
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
