#include "Media/CaptureDeviceEnumeratorFactory.h"

#include "Media/CompositeSourceDeviceEnumerator.h"
#include "Media/EmptySourceDeviceEnumerator.h"
#include "Media/FixedSourceDeviceEnumerator.h"
#include "Media/IDeviceIdCompositionStrategy.h"
#include "Media/NullCaptureDeviceEnumeratorDecorator.h"
#include "Media/SourceDeviceInfo.h"

namespace tavrin {
namespace media {
namespace {

std::shared_ptr<const ISourceDeviceEnumerator> AudioAndVideoDevice(const char* audioId, const char* audioName,
                                                                   const char* videoId, const char* videoName) {
    return std::make_shared<const FixedSourceDeviceEnumerator>(std::vector<std::shared_ptr<const ISourceDeviceInfo>>{
        std::make_shared<const SourceDeviceInfo>(audioName, pipeline::MediaType::kAudio, audioId),
        std::make_shared<const SourceDeviceInfo>(videoName, pipeline::MediaType::kVideo, videoId),
    });
}

}  // namespace

CaptureDeviceEnumeratorFactory::CaptureDeviceEnumeratorFactory(
    const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy, bool useSyntheticMediaSources)
    : deviceIdCompositionStrategy_(deviceIdCompositionStrategy), useSyntheticMediaSources_(useSyntheticMediaSources) {}

std::shared_ptr<ISourceDeviceEnumerator> CaptureDeviceEnumeratorFactory::CreateSourceDeviceEnumerator() const {
    CompositeSourceDeviceEnumerator::Enumerators enumerators;
    // Linux has no platform cameras or microphones: their enumerators list nothing.
    enumerators[MediaSourceType::AvFoundation] = std::make_shared<const EmptySourceDeviceEnumerator>();
    enumerators[MediaSourceType::CoreAudio] = std::make_shared<const EmptySourceDeviceEnumerator>();
    enumerators[MediaSourceType::Null] = std::make_shared<const NullCaptureDeviceEnumeratorDecorator>(
        std::make_shared<const EmptySourceDeviceEnumerator>());
    if (useSyntheticMediaSources_) {
        enumerators[MediaSourceType::Synthetic] =
            AudioAndVideoDevice("syntheticAudio", "Synthetic Audio Source", "syntheticVideo", "Synthetic Video Source");
    }
    enumerators[MediaSourceType::MpegTsSocket] = AudioAndVideoDevice(
        "mpegTsSocketAudio", "MPEG-TS Socket Audio Source", "mpegTsSocketVideo", "MPEG-TS Socket Video Source");
    enumerators[MediaSourceType::Uri] =
        AudioAndVideoDevice("uriAudio", "Uri Audio Source", "uriVideo", "Uri Video Source");
    return std::make_shared<CompositeSourceDeviceEnumerator>(deviceIdCompositionStrategy_, std::move(enumerators));
}

}  // namespace media
}  // namespace tavrin
