#pragma once

#include "Media/ISourceDeviceEnumerator.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace media {

// Lists the devices of the enumerator it decorates, then the device that shares nothing: "nullAudio"
// ("Do not share audio") for audio, "nullVideo" ("Do not share video") for video.
class NullCaptureDeviceEnumeratorDecorator final : public ISourceDeviceEnumerator {
public:
    static constexpr const char* kNullAudioDeviceId = "nullAudio";
    static constexpr const char* kNullVideoDeviceId = "nullVideo";

    explicit NullCaptureDeviceEnumeratorDecorator(const std::shared_ptr<const ISourceDeviceEnumerator>& enumerator);

    std::vector<std::shared_ptr<const ISourceDeviceInfo>> EnumerateSourceDevices(
        pipeline::MediaType mediaType) const override;

private:
    const std::shared_ptr<const ISourceDeviceEnumerator> enumerator_;
    const std::shared_ptr<const ISourceDeviceInfo> nullAudioDevice_;
    const std::shared_ptr<const ISourceDeviceInfo> nullVideoDevice_;
};

}  // namespace media
}  // namespace tavrin
