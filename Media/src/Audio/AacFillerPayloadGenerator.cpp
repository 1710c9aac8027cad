/*
 * Builds a payload holding one fixed frame of silent AAC audio, for use where a stream needs
 * filler. The constructor fills the frame buffer once, and each call of Generate wraps that same
 * buffer in a new payload derived from the trigger. Since the payloads share the buffer, its bytes
 * must not change after construction.
 */
#include "Media/Audio/AacFillerPayloadGenerator.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <array>
#include <chrono>
#include <cstdint>

namespace tavrin {
namespace media {
namespace audio {

namespace {

// ADTS header (AAC LC, 48 kHz, mono, 192 bytes, one raw data block) and a silent raw data block.
std::array<uint8_t, AacFillerPayloadGenerator::kFillerFrameSize> FillerFrame() {
    std::array<uint8_t, AacFillerPayloadGenerator::kFillerFrameSize> frame{};
    // Fixed start of the frame; the header in it states the frame's full length, so these bytes
    // and kFillerFrameSize must change together.
    const uint8_t head[] = {0xFF, 0xF1, 0x4C, 0x40, 0x18, 0x02, 0x40, 0x01, 0x40, 0x22, 0x80, 0xA3, 0x7D, 0x20, 0x85};
    size_t index = 0;
    for (const uint8_t byte : head) {
        frame[index++] = byte;
    }
    // Repeats one byte up to the last position, which is left for the closing byte.
    while (index < frame.size() - 1) {
        frame[index++] = 0x2D;
    }
    frame[index] = 0x2F;
    return frame;
}

}  // namespace

AacFillerPayloadGenerator::AacFillerPayloadGenerator(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const pipeline::PayloadIdentifier& payloadIdentifier)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      payloadIdentifier_(payloadIdentifier),
      fillerFrame_(
          bufferFactory->CreateBuffer(kFillerFrameSize, bufferFactory->CalculateBufferCapacity(kFillerFrameSize))) {
    const auto frame = FillerFrame();
    fillerFrame_->CopyDataToBuffer(0, frame.data(), frame.size());
    // The size is set explicitly to the full frame.
    fillerFrame_->SetSize(kFillerFrameSize);
}

std::shared_ptr<pipeline::Payload> AacFillerPayloadGenerator::Generate(
    const std::shared_ptr<pipeline::Payload>& trigger) const {
    pipeline::audio::AudioPayloadInfo info;
    info.channels = pipeline::audio::AudioChannels::kMono;
    info.sampleRate = 48000;
    // One AAC frame carries 1024 samples per channel; at 48000 Hz that is 21333.3 microseconds,
    // truncated to 21333 in the duration below.
    info.samples = 1024;
    pipeline::PayloadBuilder builder(trigger);
    builder.WithMediaData(std::shared_ptr<const memory::IBuffer>(fillerFrame_))
        .WithMediaType(pipeline::MediaType::kAudio)
        .WithMediaProtocol(pipeline::MediaProtocol::kMp4aLatm)
        .WithPayloadIdentifier(payloadIdentifier_)
        .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
        .WithDuration(std::chrono::microseconds(21333))
        .WithFragMarker(0)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    return builder.BuildPayloadWithMoving();
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
