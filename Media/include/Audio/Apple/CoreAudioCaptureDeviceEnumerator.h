#pragma once

#include "Media/ISourceDeviceEnumerator.h"

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// The microphones of the platform audio session as source devices: one physical audio device per
// input port, named by the port and identified by its unique id.
class CoreAudioCaptureDeviceEnumerator final : public ISourceDeviceEnumerator {
public:
    std::vector<std::shared_ptr<const ISourceDeviceInfo>> EnumerateSourceDevices(
        pipeline::MediaType mediaType) const override;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
