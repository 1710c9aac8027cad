#pragma once

#include "Audio/Apple/CoreAudioDeviceCharacteristic.h"
#include "Audio/Apple/CoreAudioDeviceType.h"
#include "Common/System/IPrintable.h"

#include <memory>
#include <string>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {
struct AudioSessionPort;
}  // namespace audiotoolbox
}  // namespace platform
namespace audio {
namespace apple {

// One port of the platform audio session, as listed; never changed after it is made.
class CoreAudioDevice final : public system::IPrintable {
public:
    CoreAudioDevice(CoreAudioDeviceType deviceType, CoreAudioDeviceCharacteristic characteristic,
                    std::shared_ptr<platform::audiotoolbox::AudioSessionPort> portDescription, std::string uniqueId,
                    std::string name, bool hasVoiceCallProcessing);

    void Print(std::ostream* stream) const override;

    const CoreAudioDeviceType DeviceType;
    const CoreAudioDeviceCharacteristic DeviceCharacteristic;
    const std::shared_ptr<platform::audiotoolbox::AudioSessionPort> PortDescription;
    const std::string UniqueId;
    const std::string Name;
    const std::string Manufacturer;
    const bool HasVoiceCallProcessing;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
