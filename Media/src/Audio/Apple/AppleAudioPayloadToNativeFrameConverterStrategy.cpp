/*
 * Wraps an audio payload in a Core Media sample buffer and hands it to a handler. The stream
 * format comes from the payload's protocol, channels and sample rate, and the bytes are copied
 * into a block buffer the platform owns. Platform objects created on the way are held by guards,
 * so they are released both on return and when a failed call throws.
 */
#include "Media/Audio/Apple/AppleAudioPayloadToNativeFrameConverterStrategy.h"

#include "Audio/Apple/CoreAudio.h"
#include "Platform/AudioToolbox/CoreMediaServices.h"
#include "Platform/AudioToolbox/SampleBufferInstance.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Media/NativeFrameHolder.h"
#include "Pipeline/Payload.h"

#include <utility>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

namespace {

using namespace platform::audiotoolbox;

// Releases the platform object it holds when it ends.
class ReleaseGuard {
public:
    // Takes over one reference the caller owns, as a Create function returns it; an object
    // obtained without ownership must not be passed in.
    explicit ReleaseGuard(CFTypeRef object) : object_(object) {}
    // A copy would release the same reference twice.
    ReleaseGuard(const ReleaseGuard&) = delete;
    ReleaseGuard& operator=(const ReleaseGuard&) = delete;
    ~ReleaseGuard() {
        // CFRelease must not be given null.
        if (object_ != nullptr) {
            CFRelease(object_);
        }
    }

private:
    CFTypeRef object_;
};

// The platform-call assertion: a failed call throws, naming the call.
void CheckPlatformCall(OSStatus status, const char* call) {
    // The call text serves the message alone and has no effect on the check.
    TAVRIN_CHECK(status == noErr, "Unable to execute [" << call << "]. Error: " << DescribeStatus(status));
}

}  // namespace

AppleAudioPayloadToNativeFrameConverterStrategy::AppleAudioPayloadToNativeFrameConverterStrategy(
    std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : bufferFactory_(std::move(bufferFactory)) {}

bool AppleAudioPayloadToNativeFrameConverterStrategy::TryConvertToNativeFrame(
    const std::shared_ptr<const pipeline::Payload>& payload, const NativeFrameHandler& handler) {
    // A failed conversion throws, so the handler runs just for a finished sample buffer.
    CMSampleBufferRef sampleBuffer = nullptr;
    TryConvertToCmSampleBuffer(payload, &sampleBuffer);
    // The holder receives the creation reference together with the function that releases it; a
    // handler that needs the frame for longer has to keep its own reference.
    const NativeFrameHolder holder(reinterpret_cast<NativeFrame*>(sampleBuffer),
                                   [](NativeFrame* frame) { CFRelease(reinterpret_cast<CMSampleBufferRef>(frame)); });
    handler(holder);
    return true;
}

bool AppleAudioPayloadToNativeFrameConverterStrategy::TryConvertToCmSampleBuffer(
    const std::shared_ptr<const pipeline::Payload>& payload, CMSampleBufferRef* outSampleBuffer) const {
    const auto& audioInfo = payload->GetPayloadInfo().GetAudioInfo();
    const AudioStreamBasicDescription audioStreamBasicDescription =
        CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(payload->GetMediaProtocol(), audioInfo.channels,
                                                                  audioInfo.sampleRate);

    CMAudioFormatDescriptionRef audioFormatDescription = nullptr;
    CheckPlatformCall(
        CMAudioFormatDescriptionCreate(kCFAllocatorDefault, &audioStreamBasicDescription, 0, nullptr, 0, nullptr,
                                       nullptr, &audioFormatDescription),
        "CMAudioFormatDescriptionCreate( kCFAllocatorDefault, &audioStreamBasicDescription, 0, nullptr, 0, "
        "nullptr, nullptr, &audioFormatDescription)");
    // The sample buffer retains the format description, so the reference from the Create call can
    // be dropped at the end of this method.
    const ReleaseGuard formatDescriptionGuard(audioFormatDescription);

    // The payload time counts microseconds, hence the timescale of 1000000: 21333 becomes
    // 21333/1000000 of a second.
    const CMTime presentationTimestamp = CMTimeMake(payload->GetTimeStamp().count(), 1000000);

    const auto& mediaData = payload->GetMediaData();
    // This pointer must stay alive until the copy below is made. It is declared before the block
    // buffer guards, so it is destroyed after them.
    const auto directPointer =
        memory::BufferUtilities::GetDirectPointerOrAllocateCopy(mediaData, 0, mediaData->GetSize());

    // This first block buffer just refers to the payload's bytes. kCFAllocatorNull keeps the
    // platform from freeing memory it does not own.
    CMBlockBufferRef blockBufferToOriginalData = nullptr;
    CheckPlatformCall(CMBlockBufferCreateWithMemoryBlock(kCFAllocatorDefault, directPointer->GetPointer(),
                                                         directPointer->GetLength(), kCFAllocatorNull, nullptr, 0,
                                                         directPointer->GetLength(), 0, &blockBufferToOriginalData),
                      "CMBlockBufferCreateWithMemoryBlock( kCFAllocatorDefault, directPointer->GetPointer(), "
                      "directPointer->length, kCFAllocatorNull, nullptr, 0, directPointer->length, 0, "
                      "&blockBufferToOriginalData)");
    const ReleaseGuard originalDataGuard(blockBufferToOriginalData);

    // The sample buffer outlives the payload's bytes, so it gets a copy of its own.
    CMBlockBufferRef blockBufferCopied = nullptr;
    CheckPlatformCall(
        CMBlockBufferCreateContiguous(kCFAllocatorDefault, blockBufferToOriginalData, kCFAllocatorDefault, nullptr, 0,
                                      0, kCMBlockBufferAlwaysCopyDataFlag, &blockBufferCopied),
        "CMBlockBufferCreateContiguous( kCFAllocatorDefault, blockBufferToOriginalData, kCFAllocatorDefault, "
        "nullptr, 0, 0, kCMBlockBufferAlwaysCopyDataFlag, &blockBufferCopied)");
    const ReleaseGuard copiedGuard(blockBufferCopied);

    // The sample count is the payload's samples per channel. Passing null for the packet
    // descriptions means packets of constant size.
    CheckPlatformCall(
        CMAudioSampleBufferCreateReadyWithPacketDescriptions(
            kCFAllocatorDefault, blockBufferCopied, audioFormatDescription, static_cast<CMItemCount>(audioInfo.samples),
            presentationTimestamp, nullptr, outSampleBuffer),
        "CMAudioSampleBufferCreateReadyWithPacketDescriptions( kCFAllocatorDefault, blockBufferCopied, "
        "audioFormatDescription, audioInfo.GetSamples(), presentationTimestamp, nullptr, outSampleBuffer)");
    return true;
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
