/*
 * Stores the fixed facts about one audio port and writes them out as a single bracketed text.
 */
#include "Audio/Apple/CoreAudioDevice.h"

#include "Platform/AudioToolbox/AudioSession.h"

#include <utility>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// The parameters are taken by value and moved on, so temporaries are not copied; the const members
// can get these values nowhere but here.
CoreAudioDevice::CoreAudioDevice(CoreAudioDeviceType deviceType, CoreAudioDeviceCharacteristic characteristic,
                                 std::shared_ptr<platform::audiotoolbox::AudioSessionPort> portDescription,
                                 std::string uniqueId, std::string name, bool hasVoiceCallProcessing)
    : DeviceType(deviceType),
      DeviceCharacteristic(characteristic),
      PortDescription(std::move(portDescription)),
      UniqueId(std::move(uniqueId)),
      Name(std::move(name)),
      HasVoiceCallProcessing(hasVoiceCallProcessing) {}

// The flag is streamed as an int, so it reads 1 or 0 even on a stream set to boolalpha.
void CoreAudioDevice::Print(std::ostream* stream) const {
    *stream << "CoreAudioDevice[DeviceType=" << DeviceType << ", DeviceCharacteristic=" << DeviceCharacteristic
            << ", Name=" << Name << ", Manufacturer=" << Manufacturer << ", UniqueId=" << UniqueId
            << ", HasVoiceCallProcessing=" << (HasVoiceCallProcessing ? 1 : 0) << "]";
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
