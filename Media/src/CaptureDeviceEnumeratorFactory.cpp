/*
 * Builds one enumerator for the capture devices the program can offer, by giving a builder one
 * enumerator per media source type. The cameras and the synthetic, socket and URI sources are
 * fixed lists written here, while audio capture devices come from a Core Audio enumerator. The
 * resulting composite queries these enumerators on request and passes each device's id, with its
 * source type, through the composition strategy given to the constructor. The ids below are
 * therefore the raw ones, not those that users of the composite see.
 */
#include "Media/CaptureDeviceEnumeratorFactory.h"

#include "Media/Audio/Apple/CoreAudioCaptureDeviceEnumerator.h"
#include "Media/CompositeSourceDeviceEnumerator.h"
#include "Media/CompositeSourceDeviceEnumeratorBuilder.h"
#include "Media/EmptySourceDeviceEnumerator.h"
#include "Media/FixedSourceDeviceEnumerator.h"
#include "Media/IDeviceIdCompositionStrategy.h"
#include "Media/NullCaptureDeviceEnumeratorDecorator.h"
#include "Media/SourceDeviceInfo.h"

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaType;
using pipeline::SourceDeviceFacingMode;

// The list is taken by value and moved on, so the shared pointers are not copied a second time on
// their way to the enumerator.
std::shared_ptr<const ISourceDeviceEnumerator> Devices(std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices) {
    return std::make_shared<const FixedSourceDeviceEnumerator>(std::move(devices));
}

// Ids come before names here, while SourceDeviceInfo takes the name first, so the body swaps them.
// All four are plain character pointers, and the compiler won't notice if a caller mixes them up.
std::shared_ptr<const ISourceDeviceEnumerator> AudioAndVideoDevice(const char* audioId, const char* audioName,
                                                                   const char* videoId, const char* videoName,
                                                                   pipeline::SourceDeviceType deviceType) {
    return Devices({
        std::make_shared<const SourceDeviceInfo>(audioName, MediaType::kAudio, audioId, deviceType),
        std::make_shared<const SourceDeviceInfo>(videoName, MediaType::kVideo, videoId, deviceType),
    });
}

}  // namespace

CaptureDeviceEnumeratorFactory::CaptureDeviceEnumeratorFactory(
    const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy, bool useSyntheticMediaSources)
    : deviceIdCompositionStrategy_(deviceIdCompositionStrategy), useSyntheticMediaSources_(useSyntheticMediaSources) {}

std::shared_ptr<ISourceDeviceEnumerator> CaptureDeviceEnumeratorFactory::CreateSourceDeviceEnumerator() const {
    // The builder is local, so each call returns a new composite with its own set of enumerators.
    // A source type may be registered just once, because the builder checks for duplicates.
    CompositeSourceDeviceEnumeratorBuilder builder(deviceIdCompositionStrategy_);
    // Linux stand-ins of a handset's cameras.
    builder.WithEnumeratorForType(
        MediaSourceType::AvFoundation,
        Devices({
            std::make_shared<const SourceDeviceInfo>(kFrontCameraName, MediaType::kVideo, kFrontCameraId,
                                                     pipeline::SourceDeviceType::kPhysical,
                                                     SourceDeviceFacingMode::kUserFacing),
            std::make_shared<const SourceDeviceInfo>(kBackCameraName, MediaType::kVideo, kBackCameraId,
                                                     pipeline::SourceDeviceType::kPhysical,
                                                     SourceDeviceFacingMode::kEnvironmentFacing),
        }));
    builder.WithEnumeratorForType(MediaSourceType::CoreAudio,
                                  std::make_shared<const audio::apple::CoreAudioCaptureDeviceEnumerator>());
    // With the flag off, the synthetic type gets no entry at all, rather than an empty one, and
    // the composite has nothing to query for it.
    if (useSyntheticMediaSources_) {
        builder.WithEnumeratorForType(
            MediaSourceType::Synthetic,
            AudioAndVideoDevice("syntheticAudio", "Synthetic Audio Source", "syntheticVideo", "Synthetic Video Source",
                                pipeline::SourceDeviceType::kSynthetic));
    }
    // The socket and URI sources don't depend on the flag and are registered on every call.
    builder.WithEnumeratorForType(
        MediaSourceType::MpegTsSocket,
        AudioAndVideoDevice("mpegTsSocketAudio", "MPEG-TS Socket Audio Source", "mpegTsSocketVideo",
                            "MPEG-TS Socket Video Source", pipeline::SourceDeviceType::kMpegTsSocket));
    builder.WithEnumeratorForType(MediaSourceType::Uri,
                                  AudioAndVideoDevice("uriAudio", "Uri Audio Source", "uriVideo", "Uri Video Source",
                                                      pipeline::SourceDeviceType::kUri));
    builder.WithEnumeratorForType(MediaSourceType::Null, std::make_shared<const NullCaptureDeviceEnumeratorDecorator>(
                                                             std::make_shared<const EmptySourceDeviceEnumerator>()));
    return builder.BuildEnumerator();
}

}  // namespace media
}  // namespace tavrin
