#pragma once

#include <memory>

namespace tavrin {
namespace media {

class IDeviceIdCompositionStrategy;
class ISourceDeviceEnumerator;

// Builds the enumerator of every capture and virtual source device: by source type, the platform's
// cameras (AvFoundation) and microphones (CoreAudio), the null devices, the synthetic devices (only
// when synthetic sources are in use), the MPEG-TS socket and the URI devices. Capture cards are not
// enumerated. On Linux the cameras are stand-ins, a user- and an environment-facing one; the
// microphones are the input ports of the audio session.
class CaptureDeviceEnumeratorFactory final {
public:
    static constexpr const char* kFrontCameraId = "frontCamera";
    static constexpr const char* kFrontCameraName = "Front Camera";
    static constexpr const char* kBackCameraId = "backCamera";
    static constexpr const char* kBackCameraName = "Back Camera";

    CaptureDeviceEnumeratorFactory(const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
                                   bool useSyntheticMediaSources);

    std::shared_ptr<ISourceDeviceEnumerator> CreateSourceDeviceEnumerator() const;

    const std::shared_ptr<IDeviceIdCompositionStrategy>& GetDeviceIdCompositionStrategy() const {
        return deviceIdCompositionStrategy_;
    }

private:
    const std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    const bool useSyntheticMediaSources_;
};

}  // namespace media
}  // namespace tavrin
