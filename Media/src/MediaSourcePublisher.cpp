#include "Media/MediaSourcePublisher.h"

#include "Media/Audio/IAudioSourceBuilder.h"
#include "Media/Audio/SampleRateOverride.h"
#include "Media/IPublishingMediaSource.h"
#include "Media/IPublishingMediaSourceFactory.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/MuteStrategyFactory.h"
#include "Media/SourceDeviceConstraintsHelper.h"
#include "Media/Video/IVideoSourceBuilder.h"

#include "Common/System/Checks.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/StreamHelper.h"

#include <cmath>
#include <limits>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace media {

namespace {

constexpr uint64_t kDefaultAudioFramesPerSecond = 25;
constexpr uint64_t kDefaultVideoFramesPerSecond = 15;
constexpr pipeline::video::Dimensions kDefaultDisplayDimensions{480, 360};
constexpr auto kRecordingSampleRateOverride = "TAVRIN_AUDIO_RECORDING_SAMPLE_RATE_OVERRIDE";

// even(ceil(value)): the smallest whole number not below the value with its lowest bit cleared; a
// value beyond 64 bits gives the largest even 64-bit number.
uint64_t EvenCeiling(double value) {
    const double ceiling = std::ceil(value);
    if (!(ceiling < 18446744073709551616.0)) {
        return std::numeric_limits<uint64_t>::max() & ~uint64_t{1};
    }
    return static_cast<uint64_t>(ceiling) & ~uint64_t{1};
}

// A missing side follows from the other at 4:3; a side of 0 counts as missing.
pipeline::video::Dimensions DisplayDimensions(boost::optional<unsigned long> width,
                                              boost::optional<unsigned long> height) {
    if (width && *width == 0) {
        width = boost::none;
    }
    if (height && *height == 0) {
        height = boost::none;
    }
    if (width && height) {
        return {*width, *height};
    }
    if (width) {
        return {*width, EvenCeiling(static_cast<double>(*width) * 3 * 0.25)};
    }
    if (height) {
        return {EvenCeiling(static_cast<double>(*height) * 4 / 3), *height};
    }
    return kDefaultDisplayDimensions;
}

boost::optional<unsigned long> ExactOrIdealUnsigned(const SourceDeviceConstraintSet& set) {
    return SourceDeviceConstraintSet::TryGetValue<unsigned long>(set.GetExact() ? set.GetExact() : set.GetIdeal());
}

bool HoldsAnyValue(const SourceDeviceConstraintSet& set) {
    return set.GetMin() || set.GetMax() || set.GetExact() || set.GetIdeal();
}

}  // namespace

bool MediaSourcePublisher::TryPublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& track,
                                        const pipeline::MediaType& mediaType,
                                        std::initializer_list<pipeline::MediaProtocol> acceptableOutputSampleTypes,
                                        const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice,
                                        const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& observer,
                                        const Constraints& constraints, std::shared_ptr<IMediaSource>* source) {
    TAVRIN_CHECK(acceptableOutputSampleTypes.size() != 0, "Have to provide at least one acceptable output sample type");
    Cleanup();

    for (const auto protocol : acceptableOutputSampleTypes) {
        std::weak_ptr<IPublishingMediaSource> entry;
        if (!publishedSources_.TryValueFor(MediaSourceDescriptor(mediaType, protocol, sourceDevice), &entry)) {
            continue;
        }
        if (const auto published = entry.lock()) {
            published->PublishTo(track, muteStrategyFactory_->CreateMuteStrategy(mediaType), observer);
            if (source != nullptr) {
                *source = published->GetMediaSource();
            }
            return true;
        }
    }

    const auto identifier =
        static_cast<pipeline::PayloadIdentifier>(webrtc::StreamHelper::GetSsrc(track->GetIStream()));
    std::shared_ptr<IMediaSource> built;
    switch (mediaType) {
        case pipeline::MediaType::kAudio:
            built = BuildAudioSource(track, acceptableOutputSampleTypes, sourceDevice, constraints, identifier);
            break;
        case pipeline::MediaType::kVideo:
            built = BuildVideoSource(acceptableOutputSampleTypes, sourceDevice, constraints, identifier);
            break;
        default:
            return false;
    }

    const auto published = publishingMediaSourceFactory_->CreateAndPublish(
        built, track, muteStrategyFactory_->CreateMuteStrategy(mediaType), observer);
    if (source != nullptr) {
        *source = published->GetMediaSource();
    }
    for (const auto protocol : acceptableOutputSampleTypes) {
        publishedSources_.Insert(MediaSourceDescriptor(mediaType, protocol, sourceDevice), published);
    }
    return true;
}

void MediaSourcePublisher::Cleanup() {
    std::vector<MediaSourceDescriptor> stale;
    publishedSources_.Visit(
        [&stale](const MediaSourceDescriptor& descriptor, const std::weak_ptr<IPublishingMediaSource>& entry) {
            if (!entry.lock()) {
                stale.push_back(descriptor);
            }
        });
    for (const auto& descriptor : stale) {
        publishedSources_.RemoveMappingIf(descriptor, [](std::weak_ptr<IPublishingMediaSource>*) { return true; });
    }
}

std::shared_ptr<IMediaSource> MediaSourcePublisher::BuildAudioSource(
    const std::shared_ptr<webrtc::IMediaStreamTrack>& track, std::initializer_list<pipeline::MediaProtocol> acceptable,
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice, const Constraints& constraints,
    pipeline::PayloadIdentifier identifier) const {
    const auto builder = audioSourceBuilderFactory_->Create();
    TAVRIN_CHECK(builder != nullptr,
                 "Registered media source builder for ID [" << sourceDevice->GetId() << "] does not support audio");
    const auto framesPerSecond =
        SourceDeviceConstraintsHelper::GetConstraints(constraints, SourceDeviceCapability::kFrameRate)
            .GetExactIdealOrDefault<unsigned long>(kDefaultAudioFramesPerSecond);
    const auto clockRate = webrtc::StreamHelper::GetFirstClockRate(track->GetIStream());
    const auto sampleRate =
        audio::SampleRateOverride::GetOverrideValueIfPresent(kRecordingSampleRateOverride).value_or(clockRate);
    const auto channels =
        SourceDeviceConstraintsHelper::GetConstraints(constraints, SourceDeviceCapability::kAudioChannels)
            .GetExactIdealOrDefault(pipeline::audio::AudioChannels::kMono);
    builder->WithAudioChannels(channels);
    builder->WithAudioSampleRate(sampleRate);
    builder->WithFramesPerSecond(framesPerSecond);
    builder->WithSourceDevice(sourceDevice);
    builder->WithMediaSourceIdentifier(identifier);
    builder->WithAcceptableOutputSampleTypes(std::unordered_set<pipeline::MediaProtocol>(acceptable));
    return builder->BuildMediaSource();
}

std::shared_ptr<IMediaSource> MediaSourcePublisher::BuildVideoSource(
    std::initializer_list<pipeline::MediaProtocol> acceptable,
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice, const Constraints& constraints,
    pipeline::PayloadIdentifier identifier) const {
    const auto builder = videoSourceBuilderFactory_->Create();
    TAVRIN_CHECK(builder != nullptr,
                 "Registered media source builder for ID [" << sourceDevice->GetId() << "] does not support video");
    const auto constraintsOf = [&constraints](SourceDeviceCapability capability) {
        return SourceDeviceConstraintsHelper::GetConstraints(constraints, capability);
    };
    const auto framesPerSecond = constraintsOf(SourceDeviceCapability::kFrameRate)
                                     .GetExactIdealOrDefault<unsigned long>(kDefaultVideoFramesPerSecond);
    const auto dimensions = DisplayDimensions(ExactOrIdealUnsigned(constraintsOf(SourceDeviceCapability::kWidth)),
                                              ExactOrIdealUnsigned(constraintsOf(SourceDeviceCapability::kHeight)));
    const auto rotation = constraintsOf(SourceDeviceCapability::kVideoSourceRotationMode);
    if (HoldsAnyValue(rotation)) {
        builder->WithVideoSourceRotationMode(
            rotation.GetExactIdealOrDefault(video::VideoSourceRotationMode::Automatic));
    }
    const auto autoFocus = constraintsOf(SourceDeviceCapability::kVideoSourceAutoFocusMode);
    if (HoldsAnyValue(autoFocus)) {
        builder->WithAutoFocusMode(autoFocus.GetExactIdealOrDefault(video::AutoFocusMode::Automatic));
    }
    builder->WithDisplayDimensions(dimensions);
    builder->WithFramesPerSecond(framesPerSecond);
    builder->WithSourceDevice(sourceDevice);
    builder->WithMediaSourceIdentifier(identifier);
    builder->WithAcceptableOutputSampleTypes(std::unordered_set<pipeline::MediaProtocol>(acceptable));
    return builder->BuildMediaSource();
}

}  // namespace media
}  // namespace tavrin
