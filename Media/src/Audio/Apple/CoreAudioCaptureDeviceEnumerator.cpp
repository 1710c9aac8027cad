/*
 * Presents the audio inputs found by CoreAudio as source devices; other media types get an empty
 * list. UniqueId becomes the id by which CoreAudio::SelectMicrophone can find the device again.
 * Facing mode and location stay unspecified, since CoreAudio reads orientation and location from a
 * device's data sources.
 */
#include "Media/Audio/Apple/CoreAudioCaptureDeviceEnumerator.h"

#include "Audio/Apple/CoreAudio.h"

#include "Media/SourceDeviceInfo.h"

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

std::vector<std::shared_ptr<const ISourceDeviceInfo>> CoreAudioCaptureDeviceEnumerator::EnumerateSourceDevices(
    pipeline::MediaType mediaType) const {
    std::vector<std::shared_ptr<const ISourceDeviceInfo>> devices;
    if (mediaType != pipeline::MediaType::kAudio) {
        return devices;
    }
    for (const auto& device : CoreAudio::EnumerateDevices(CoreAudioDeviceType::Input)) {
        devices.push_back(std::make_shared<SourceDeviceInfo>(
            device->Name, pipeline::MediaType::kAudio, device->UniqueId, pipeline::SourceDeviceType::kPhysical,
            pipeline::SourceDeviceFacingMode::kUndefined, pipeline::SourceDeviceLocation::kUnknown));
    }
    return devices;
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
