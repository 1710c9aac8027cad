/*
 * Adds a "do not share" choice to the devices of the wrapped enumerator, for audio and video only.
 * The two entries are made once in the constructor, so repeated calls return the same objects.
 */
#include "Media/NullCaptureDeviceEnumeratorDecorator.h"

#include "Media/SourceDeviceInfo.h"

namespace tavrin {
namespace media {

NullCaptureDeviceEnumeratorDecorator::NullCaptureDeviceEnumeratorDecorator(
    const std::shared_ptr<const ISourceDeviceEnumerator>& enumerator)
    : enumerator_(enumerator),
      nullAudioDevice_(std::make_shared<const SourceDeviceInfo>("Do not share audio", pipeline::MediaType::kAudio,
                                                                kNullAudioDeviceId)),
      nullVideoDevice_(std::make_shared<const SourceDeviceInfo>("Do not share video", pipeline::MediaType::kVideo,
                                                                kNullVideoDeviceId)) {}

std::vector<std::shared_ptr<const ISourceDeviceInfo>> NullCaptureDeviceEnumeratorDecorator::EnumerateSourceDevices(
    pipeline::MediaType mediaType) const {
    // The extra entry goes last, which keeps the wrapped enumerator's order, and it is there even
    // when no real device was found.
    auto devices = enumerator_->EnumerateSourceDevices(mediaType);
    if (mediaType == pipeline::MediaType::kAudio) {
        devices.push_back(nullAudioDevice_);
    } else if (mediaType == pipeline::MediaType::kVideo) {
        devices.push_back(nullVideoDevice_);
    }
    return devices;
}

}  // namespace media
}  // namespace tavrin
