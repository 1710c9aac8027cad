#pragma once

#include "Audio/Apple/CoreAudioDevice.h"
#include "Platform/AudioToolbox/AudioToolboxTypes.h"

#include "Media/Audio/PolarPattern.h"
#include "Media/MediaStatus.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/SourceDeviceFacingMode.h"
#include "Pipeline/SourceDeviceLocation.h"

#include <boost/optional.hpp>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class ISourceDeviceInfo;
namespace platform {
namespace audiotoolbox {
// The stream description as the device audio layer logs it.
std::ostream& operator<<(std::ostream& stream, const AudioStreamBasicDescription& description);
}  // namespace audiotoolbox
}  // namespace platform
namespace audio {
namespace apple {

// The ports of the platform audio session, the choice of microphone, and the mapping between PCM
// protocols and the platform's linear-PCM stream descriptions. Keeps no state.
class CoreAudio final {
public:
    using AudioStreamBasicDescription = platform::audiotoolbox::AudioStreamBasicDescription;

    // The microphone kinds in the order they are preferred.
    static const std::vector<CoreAudioDeviceCharacteristic> kPreferredMicrophoneCharacteristics;

    static std::vector<std::shared_ptr<CoreAudioDevice>> EnumerateDevices(const CoreAudioDeviceType& type);
    static MediaStatus SelectMicrophone(const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode,
                                        const boost::optional<pipeline::SourceDeviceLocation>& location,
                                        const boost::optional<PolarPattern>& polarPattern,
                                        const std::shared_ptr<logging::Logger>& logger,
                                        std::shared_ptr<CoreAudioDevice>* selected);
    static MediaStatus SelectMicrophone(const std::string& orientation, const std::string& location,
                                        const std::string& polarPattern, const std::shared_ptr<logging::Logger>& logger,
                                        std::shared_ptr<CoreAudioDevice>* selected);
    static MediaStatus SelectMicrophone(const std::shared_ptr<const ISourceDeviceInfo>& device,
                                        const std::shared_ptr<logging::Logger>& logger,
                                        std::shared_ptr<CoreAudioDevice>* selected);
    static AudioStreamBasicDescription AudioStreamBasicDescriptionFromAudioParameters(
        const pipeline::MediaProtocol& protocol, const pipeline::audio::AudioChannels& channels, uint64_t sampleRate);
    static bool TryGetMediaProtocolFromAudioStreamBasicDescription(const AudioStreamBasicDescription& description,
                                                                   pipeline::MediaProtocol* protocol);
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
