/*
 * Turns a Core Media audio sample buffer into a payload. The format is checked first, and an
 * unsupported one gives false before any payload is built. Then the bytes are copied into a buffer
 * of the payload's own, and time stamp, duration and sample count are derived from the sample
 * buffer. A failed copy throws instead of returning false.
 */
#include "Media/Audio/Apple/AppleNativeFrameToAudioPayloadConverterStrategy.h"

#include "Audio/Apple/CoreAudio.h"
#include "Platform/AudioToolbox/CoreMediaServices.h"
#include "Platform/AudioToolbox/SampleBufferInstance.h"

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/Checks.h"
#include "Media/NativeFrameHolder.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Payload.h"

#include <cmath>
#include <utility>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

namespace {

using namespace platform::audiotoolbox;

// Highest channel count accepted from the platform, which bounds the cast to AudioChannels further
// down.
constexpr uint32_t kMaximumChannels = static_cast<uint32_t>(pipeline::audio::AudioChannels::kDolbyDigitalEx);

// Whole microseconds of the time, truncated toward zero, computed exactly; 0 for an invalid time or
// one without a timescale.
int64_t ToMicroseconds(const CMTime& time) {
    if (CMTimeCompare(time, kCMTimeInvalid) == 0 || time.timescale <= 0) {
        return 0;
    }
    // The 128-bit product cannot overflow, whereas 64 bits would be exceeded once the value passes
    // about 9.2e12. Example: value 1024 with timescale 48000 gives 1024000000 / 48000 = 21333.
    return static_cast<int64_t>(static_cast<__int128>(time.value) * 1000000 / time.timescale);
}

}  // namespace

AppleNativeFrameToAudioPayloadConverterStrategy::AppleNativeFrameToAudioPayloadConverterStrategy(
    std::shared_ptr<const memory::BufferFactory> bufferFactory,
    std::shared_ptr<pipeline::PayloadFactory> payloadFactory, std::shared_ptr<environment::ITimeProvider> timeProvider)
    : bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      timeProvider_(std::move(timeProvider)) {}

bool AppleNativeFrameToAudioPayloadConverterStrategy::TryConvertToPayload(const NativeFrameHolder& frame,
                                                                          const PayloadHandler& handler) const {
    const auto sampleBuffer = reinterpret_cast<CMSampleBufferRef>(frame.GetFrame());
    std::shared_ptr<const pipeline::Payload> payload;
    // The handler is called once at most, and not at all when the format is refused.
    if (!TryConvertCmSampleBufferToPayload(sampleBuffer, &payload)) {
        return false;
    }
    handler(payload);
    return true;
}

bool AppleNativeFrameToAudioPayloadConverterStrategy::TryConvertCmSampleBufferToPayload(
    const CMSampleBufferRef& sampleBuffer, std::shared_ptr<const pipeline::Payload>* outPayload) const {
    // The Get functions of Core Media return references the caller does not own, so nothing here
    // is released.
    const CMBlockBufferRef blockBuffer = CMSampleBufferGetDataBuffer(sampleBuffer);
    if (blockBuffer == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "CMSampleBufferRef is expected to contain a CMBlockBufferRef, but returned null");
        return false;
    }
    const CMFormatDescriptionRef formatDescription = CMSampleBufferGetFormatDescription(sampleBuffer);
    if (formatDescription == nullptr) {
        TAVRIN_DEBUG_ASSERT(false,
                            "CMSampleBufferRef is expected to contain a CMFormatDescriptionRef, but returned null");
        return false;
    }
    const AudioStreamBasicDescription* description =
        CMAudioFormatDescriptionGetStreamBasicDescription(formatDescription);
    // Null here means the format description is not one for audio.
    if (description == nullptr) {
        TAVRIN_DEBUG_ASSERT(false,
                            "CMSampleBufferRef does not contain a audioStreamBasicDescription, it is probably not an "
                            "audio buffer");
        return false;
    }
    pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kUndefined;
    // The protocols found are interleaved, so channels one after the other cannot take them; nor has a
    // rate that is not a finite, non-negative number a payload value.
    if (!CoreAudio::TryGetMediaProtocolFromAudioStreamBasicDescription(*description, &protocol) ||
        (description->mFormatFlags & kAudioFormatFlagIsNonInterleaved) != 0 ||
        !std::isfinite(description->mSampleRate) || description->mSampleRate < 0) {
        TAVRIN_DEBUG_ASSERT(false, "CMSampleBufferRef has unsupported audio format [" << *description << "]");
        return false;
    }
    // No channels would leave the sample count undefined.
    if (description->mChannelsPerFrame == 0 || description->mChannelsPerFrame > kMaximumChannels) {
        TAVRIN_DEBUG_ASSERT(false, "CMSampleBufferRef has unsupported channels in format [" << *description << "]");
        return false;
    }

    // Total bytes over all segments of the block buffer, which need not be contiguous.
    const size_t bufferSize = CMBlockBufferGetDataLength(blockBuffer);
    const uint64_t sampleSize = pipeline::audio::Audio::GetSampleTypeSizeInBytes(protocol);
    const auto payloadBuffer =
        bufferFactory_->CreateBuffer(bufferSize, bufferFactory_->CalculateBufferCapacity(bufferSize));
    // The copy gathers the segments into one contiguous buffer, so the payload does not depend on
    // the sample buffer's lifetime.
    const OSStatus status =
        CMBlockBufferCopyDataBytes(blockBuffer, 0, bufferSize, payloadBuffer->GetDirectPointer()->GetPointer());
    TAVRIN_CHECK(status == noErr,
                 "Unable to execute [CMBlockBufferCopyDataBytes(blockBuffer, 0, bufferSize, "
                 "payloadBuffer->GetDirectPointer()->GetPointer())]. Error: "
                     << DescribeStatus(status));

    // The presentation time is kept on the sample buffer's own clock and is not mapped to the
    // local one.
    const pipeline::Payload::TimeStamp timeStamp(ToMicroseconds(CMSampleBufferGetPresentationTimeStamp(sampleBuffer)));
    const pipeline::Payload::Duration duration(ToMicroseconds(CMSampleBufferGetDuration(sampleBuffer)));
    // Steady clock reading at conversion, passed for both local times of the payload; it has no
    // fixed relation to the presentation time above.
    const pipeline::Payload::TimeStamp now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();

    pipeline::audio::AudioPayloadInfo info;
    info.channels = static_cast<pipeline::audio::AudioChannels>(description->mChannelsPerFrame);
    // Casting a negative or non-finite double to an unsigned integer is undefined, which is why
    // the format check above refuses such rates. A fractional rate is truncated.
    info.sampleRate = static_cast<uint64_t>(description->mSampleRate);
    // Samples per channel: 4096 bytes of 2-byte samples in 2 channels give 4096 / 2 / 2 = 1024.
    // The division drops an incomplete trailing sample group.
    info.samples = bufferSize / sampleSize / description->mChannelsPerFrame;

    *outPayload = std::make_shared<const pipeline::Payload>(
        payloadBuffer, std::optional<memory::Buffer2>(), pipeline::MediaType::kAudio, protocol, 0, now, now, timeStamp,
        pipeline::TimeStampRepresentation::kArbitrary, duration, 0, pipeline::MediaMarker::kNone,
        pipeline::ExtendedMediaMarker::kNone, pipeline::PayloadIdentifier(0), false, pipeline::PayloadInfo(info), 0);
    return true;
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
