/*
 * Builds a video source that plays from a URI, using the command line options for the reader and
 * for the jitter buffer length. Setters only store values; BuildMediaSource then passes them to a
 * reader, wraps the reader in a payload provider and gives that to a worker that drives the
 * source. The options are dereferenced during the build, so they must be present by then.
 */
#include "Media/Video/UriVideoSourceBuilder.h"

#include "Media/MediaFrameReaderWorker.h"
#include "Media/SyntheticMediaSource.h"
#include "Media/UriMediaSourceOptionsProvider.h"
#include "Media/UriMediaSourceReaderFactory.h"
#include "Media/UriSourceJitterBuffer.h"
#include "Media/Video/UriVideoPayloadProvider.h"

#include "Common/System/Checks.h"

#include <optional>

namespace tavrin {
namespace media {
namespace video {

// These are the namespace-scope definitions of constants whose values are given in the class;
// before C++17 they were needed whenever a constant was bound to a reference.
constexpr pipeline::video::Dimensions UriVideoSourceBuilder::kDefaultDisplayDimensions;
constexpr uint64_t UriVideoSourceBuilder::kDefaultFramesPerSecond;

std::shared_ptr<const UriMediaSourceCommandLineOptions::Options> UriVideoSourceBuilder::FetchOptions() {
    return UriMediaSourceOptionsProvider::Get();
}

IMediaSourceBuilder& UriVideoSourceBuilder::WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& UriVideoSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& UriVideoSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& UriVideoSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    acceptableOutputSampleTypes_ = sampleTypes;
    return *this;
}

IVideoSourceBuilder& UriVideoSourceBuilder::WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) {
    displayDimensions_ = dimensions;
    return *this;
}

IVideoSourceBuilder& UriVideoSourceBuilder::WithVideoSourceRotationMode(VideoSourceRotationMode /*rotationMode*/) {
    // The condition is constantly false, so any call trips the assertion where assertions are
    // active. Elsewhere the mode is dropped and the builder returned unchanged.
    TAVRIN_DEBUG_ASSERT(false, "Video source rotation mode is not supported");
    return *this;
}

IVideoSourceBuilder& UriVideoSourceBuilder::WithAutoFocusMode(AutoFocusMode /*autoFocusMode*/) {
    TAVRIN_DEBUG_ASSERT(false, "Auto focus mode is not supported");
    return *this;
}

std::shared_ptr<IMediaSource> UriVideoSourceBuilder::BuildMediaSource() const {
    // The reader gets the size and frame rate as they stand at this moment; calling a setter later
    // does not alter a source that has already been built.
    const auto reader = uriMediaSourceReaderFactory_->GetVideoSourceReader(
        options_, identifier_, displayDimensions_, pipeline::FramesPerSecond::from_value(framesPerSecond_));
    const auto provider = std::make_shared<UriVideoPayloadProvider>(reader);
    std::optional<std::shared_ptr<pipeline::ISharedPayloadFilter>> jitterBuffer;
    // A duration of zero or less leaves the optional empty, which tells the worker that there is
    // no buffer, as distinct from an optional holding a null pointer.
    if (options_->jitterBufferDuration.count() >= 1) {
        jitterBuffer =
            UriSourceJitterBuffer::Create(options_->jitterBufferDuration, "Video Jitter Buffer", timeProvider_,
                                          threadFilterBuilderFactory_, payloadPipelineFactory_, logger_);
    }
    // Dispatch is paced by the payloads' time stamps, so they, and not the speed at which the
    // reader delivers, set the rate of output.
    const auto worker = std::make_shared<MediaFrameReaderWorker>(
        provider, timeProvider_, threadFactory_, std::chrono::microseconds(0), jitterBuffer,
        MediaFrameReaderWorker::PayloadDispatchTiming::kPacedByTimeStamp);
    return std::make_shared<SyntheticMediaSource>(worker);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
