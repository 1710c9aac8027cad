#pragma once

#include <memory>

namespace tavrin {
namespace media {
class ISourceDeviceInfo;
namespace audio {
namespace apple {

// The microphone of the shared graph.
class ICoreAudioDevice {
public:
    virtual ~ICoreAudioDevice() = default;
    virtual void SetCaptureDevice(const std::shared_ptr<const ISourceDeviceInfo>& device) = 0;
    // The platform cannot say which device captures: always throws.
    virtual std::shared_ptr<const ISourceDeviceInfo> GetCaptureDevice() const = 0;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
