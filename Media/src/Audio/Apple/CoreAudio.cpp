/*
 * Lists the input ports of the platform audio session as devices, picks a microphone among them,
 * and converts between PCM protocols and linear-PCM stream descriptions. Typed wishes for facing,
 * location and polar pattern become strings, which a second overload scores against the data
 * sources of the most preferred devices; a third overload finds a device by its id. A choice is
 * applied to the shared session, and the caller's result is written only once the session has
 * accepted it.
 */
#include "Audio/Apple/CoreAudio.h"

#include "Platform/AudioToolbox/AudioSession.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Media/ISourceDeviceInfo.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// std::hex stays in force on a stream, so std::dec must follow the flags at once; otherwise the
// counts after them, and whatever the caller writes next, would come out in hexadecimal too.
std::ostream& operator<<(std::ostream& stream, const AudioStreamBasicDescription& description) {
    stream << "ASBD=[SampleRate=" << description.mSampleRate << ", FormatID=" << description.mFormatID
           << ", FormatFlags=" << std::hex << description.mFormatFlags << std::dec
           << ", BytesPerPacket=" << description.mBytesPerPacket << ", FramesPerPacket=" << description.mFramesPerPacket
           << ", BytesPerFrame=" << description.mBytesPerFrame << ", ChannelsPerFrame=" << description.mChannelsPerFrame
           << ", BitsPerChannel=" << description.mBitsPerChannel << ", Reserved=" << description.mReserved << "]";
    return stream;
}

}  // namespace audiotoolbox
}  // namespace platform
namespace audio {
namespace apple {

namespace {

using platform::audiotoolbox::AudioSession;
using platform::audiotoolbox::AudioSessionDataSource;
using platform::audiotoolbox::AudioSessionPort;

struct PortKind {
    const char* portType;
    CoreAudioDeviceCharacteristic characteristic;
    CoreAudioDeviceType type;
};

// EnumerateDevices takes the first row whose port type matches. A microphone kind added here also
// needs a place in kPreferredMicrophoneCharacteristics, or SelectMicrophone considers it only as a
// fallback.
const PortKind kPortKinds[] = {
    {AudioSession::kPortLineIn, CoreAudioDeviceCharacteristic::LineIn, CoreAudioDeviceType::Input},
    {AudioSession::kPortBuiltInMic, CoreAudioDeviceCharacteristic::BuiltInMic, CoreAudioDeviceType::Input},
    {AudioSession::kPortHeadsetMic, CoreAudioDeviceCharacteristic::HeadsetMic, CoreAudioDeviceType::Input},
    {AudioSession::kPortLineOut, CoreAudioDeviceCharacteristic::LineOut, CoreAudioDeviceType::Output},
    {AudioSession::kPortHeadphones, CoreAudioDeviceCharacteristic::Headphones, CoreAudioDeviceType::Output},
    {AudioSession::kPortBluetoothA2dp, CoreAudioDeviceCharacteristic::BluetoothA2DP, CoreAudioDeviceType::Output},
    {AudioSession::kPortBluetoothLe, CoreAudioDeviceCharacteristic::BluetoothLE, CoreAudioDeviceType::Output},
    {AudioSession::kPortBuiltInReceiver, CoreAudioDeviceCharacteristic::BuiltInReceiver, CoreAudioDeviceType::Output},
    {AudioSession::kPortBuiltInSpeaker, CoreAudioDeviceCharacteristic::BuiltInSpeaker, CoreAudioDeviceType::Output},
    {AudioSession::kPortHdmi, CoreAudioDeviceCharacteristic::HDMI, CoreAudioDeviceType::Output},
    {AudioSession::kPortAirPlay, CoreAudioDeviceCharacteristic::AirPlay, CoreAudioDeviceType::Output},
    {AudioSession::kPortBluetoothHfp, CoreAudioDeviceCharacteristic::BluetoothHFP, CoreAudioDeviceType::InputOutput},
    {AudioSession::kPortUsbAudio, CoreAudioDeviceCharacteristic::USBAudio, CoreAudioDeviceType::InputOutput},
    {AudioSession::kPortCarAudio, CoreAudioDeviceCharacteristic::CarAudio, CoreAudioDeviceType::InputOutput},
};

// Reads the leading number of a dotted version: "10.3.1" stops at the dot and gives 10, "9.3"
// gives 9. As text, "9" would sort after "10". Text without a leading number leaves 0 and counts
// as older.
bool AtLeast10(const std::string& version) {
    std::istringstream text(version);
    uint64_t major = 0;
    text >> major;
    return major >= 10;
}

std::string NullIfEmpty(const std::string& text) {
    return text.empty() ? std::string("null") : text;
}

}  // namespace

// The order is the preference: SelectMicrophone stops at the first kind present. With a USB
// microphone and the built-in one available, only the USB one becomes a candidate, and the
// built-in one's data sources are not scored.
const std::vector<CoreAudioDeviceCharacteristic> CoreAudio::kPreferredMicrophoneCharacteristics = {
    CoreAudioDeviceCharacteristic::LineIn,       CoreAudioDeviceCharacteristic::USBAudio,
    CoreAudioDeviceCharacteristic::BluetoothHFP, CoreAudioDeviceCharacteristic::CarAudio,
    CoreAudioDeviceCharacteristic::HeadsetMic,   CoreAudioDeviceCharacteristic::BuiltInMic};

// Matches each available input of the session against kPortKinds and wraps those of the asked
// direction. The list is rebuilt at every call and keeps the session's order, which decides ties
// in SelectMicrophone.
std::vector<std::shared_ptr<CoreAudioDevice>> CoreAudio::EnumerateDevices(const CoreAudioDeviceType& type) {
    auto& session = AudioSession::SharedInstance();
    // The hardware voice-processing property exists from system version 10 on; below that, the &&
    // further down skips the read and the device is created with false.
    const bool asksVoiceProcessing = AtLeast10(session.GetSystemVersion());
    std::vector<std::shared_ptr<CoreAudioDevice>> devices;
    for (const auto& port : session.GetAvailableInputs()) {
        CoreAudioDeviceCharacteristic characteristic = CoreAudioDeviceCharacteristic::None;
        CoreAudioDeviceType portType = CoreAudioDeviceType::InputOutput;
        bool known = false;
        for (const auto& kind : kPortKinds) {
            if (port->portType == kind.portType) {
                characteristic = kind.characteristic;
                portType = kind.type;
                known = true;
                break;
            }
        }
        TAVRIN_DEBUG_ASSERT(known, "Unable to recognize CoreAudio device [" << port->portType << "]");
        // Bit test on the direction: a port is skipped if the asked type has a bit that the port's
        // type lacks. Extra bits do not matter, so a two-way port such as USB audio is kept when
        // only input is asked for.
        if ((static_cast<uint8_t>(type) & ~static_cast<uint8_t>(portType)) != 0) {
            continue;
        }
        devices.push_back(
            std::make_shared<CoreAudioDevice>(portType, characteristic, port, port->uid, port->name,
                                              asksVoiceProcessing && port->hasHardwareVoiceCallProcessing));
    }
    return devices;
}

// Translates the typed wishes into the session's strings for the string overload. An unset
// optional compares unequal to every value, so it needs no check of its own and leaves its string
// empty.
MediaStatus CoreAudio::SelectMicrophone(const boost::optional<pipeline::SourceDeviceFacingMode>& facingMode,
                                        const boost::optional<pipeline::SourceDeviceLocation>& location,
                                        const boost::optional<PolarPattern>& polarPattern,
                                        const std::shared_ptr<logging::Logger>& logger,
                                        std::shared_ptr<CoreAudioDevice>* selected) {
    std::string orientation;
    if (facingMode == pipeline::SourceDeviceFacingMode::kUserFacing) {
        orientation = AudioSession::kOrientationFront;
    } else if (facingMode == pipeline::SourceDeviceFacingMode::kEnvironmentFacing) {
        orientation = AudioSession::kOrientationBack;
    }
    std::string place;
    if (location == pipeline::SourceDeviceLocation::kUpper) {
        place = AudioSession::kLocationUpper;
    } else if (location == pipeline::SourceDeviceLocation::kLower) {
        place = AudioSession::kLocationLower;
    }
    std::string pattern;
    if (polarPattern == PolarPattern::kOmnidirectional) {
        pattern = AudioSession::kPolarPatternOmnidirectional;
    } else if (polarPattern == PolarPattern::kCardioid) {
        pattern = AudioSession::kPolarPatternCardioid;
    } else if (polarPattern == PolarPattern::kSubcardioid) {
        pattern = AudioSession::kPolarPatternSubcardioid;
    }
    return SelectMicrophone(orientation, place, pattern, logger, selected);
}

// Chooses in two stages: first the most preferred kind of device present, then the best-scoring
// data source among the devices of that kind. The wishes therefore rank data sources only and
// cannot pull in a less preferred kind.
MediaStatus CoreAudio::SelectMicrophone(const std::string& orientation, const std::string& location,
                                        const std::string& polarPattern, const std::shared_ptr<logging::Logger>& logger,
                                        std::shared_ptr<CoreAudioDevice>* selected) {
    const auto devices = EnumerateDevices(CoreAudioDeviceType::Input);
    if (devices.empty()) {
        return MediaStatus::DeviceNotFound;
    }
    std::vector<std::shared_ptr<CoreAudioDevice>> candidates;
    for (const auto characteristic : kPreferredMicrophoneCharacteristics) {
        for (const auto& device : devices) {
            if (device->DeviceCharacteristic == characteristic) {
                candidates.push_back(device);
            }
        }
        if (!candidates.empty()) {
            break;
        }
    }
    // Reached when the devices have only kinds outside the preference list, such as an
    // unrecognized port. Taking the first one keeps the list non-empty, as front() below requires.
    if (candidates.empty()) {
        candidates.push_back(devices.front());
    }
    std::shared_ptr<CoreAudioDevice> bestDevice = candidates.front();
    std::shared_ptr<AudioSessionDataSource> bestDataSource;
    std::string bestPattern;
    // Starts below the lowest possible score of 0, so the first data source is taken even if it
    // meets no wish. If no candidate has data sources, bestDevice remains the first candidate and
    // bestDataSource stays null.
    int bestScore = -1;
    for (const auto& candidate : candidates) {
        const auto& dataSources = candidate->PortDescription->dataSources;
        TAVRIN_LOG(logger, Debug) << "Considering candidate device [" << *candidate << "] with [" << dataSources.size()
                                  << "] data sources for input selection";
        for (const auto& dataSource : dataSources) {
            TAVRIN_LOG(logger, Debug) << "Considering data source [" << NullIfEmpty(dataSource->name)
                                      << "] with orientation [" << NullIfEmpty(dataSource->orientation)
                                      << "], location [" << NullIfEmpty(dataSource->location) << "], and ["
                                      << dataSource->supportedPolarPatterns.size() << "] polar patterns";
            // The weights rank the wishes: orientation outweighs location and pattern together (10
            // against 5 + 3 = 8), and location outweighs pattern (5 against 3). A source with only
            // the right orientation thus beats one with the right location and pattern.
            int score = 0;
            score += dataSource->orientation == orientation ? 10 : 0;
            score += dataSource->location == location ? 5 : 0;
            std::string found;
            for (const auto& supported : dataSource->supportedPolarPatterns) {
                if (supported == polarPattern) {
                    found = supported;
                    score += 3;
                    break;
                }
            }
            // Strictly greater, so among equal scores the earliest source of the earliest
            // candidate wins.
            if (score > bestScore) {
                bestScore = score;
                bestDevice = candidate;
                bestDataSource = dataSource;
                if (!found.empty()) {
                    bestPattern = found;
                }
            }
        }
    }
    auto& session = AudioSession::SharedInstance();
    std::string error;
    // The preferences go from port to data source to polar pattern, each belonging to the one
    // before. Any refusal ends the call with DeviceBusy and leaves *selected unwritten.
    if (!session.SetPreferredInput(bestDevice->PortDescription, &error)) {
        return MediaStatus::DeviceBusy;
    }
    if (bestDataSource && !session.SetPreferredDataSource(bestDevice->PortDescription, bestDataSource, &error)) {
        return MediaStatus::DeviceBusy;
    }
    if (bestDataSource && !bestPattern.empty() &&
        !session.SetPreferredPolarPattern(bestDataSource, bestPattern, &error)) {
        return MediaStatus::DeviceBusy;
    }
    *selected = bestDevice;
    if (bestDataSource) {
        TAVRIN_LOG(logger, Debug) << "Selected audio device [" << bestDevice->Name << "], with data source ["
                                  << bestDataSource->name << "] located at [" << bestDataSource->location
                                  << "] pointing towards [" << bestDataSource->orientation
                                  << "]. Selected polar pattern [" << (bestPattern.empty() ? "NOT SET" : bestPattern)
                                  << "]";
    } else {
        TAVRIN_LOG(logger, Debug) << "Selected audio device [" << *bestDevice << "], which has ["
                                  << bestDevice->PortDescription->dataSources.size() << "] data sources";
    }
    return MediaStatus::OK;
}

// Selects by exact id with no fallback: a device that has gone since it was listed gives
// DeviceNotFound. Only the preferred input is set; data source and polar pattern are not touched.
// The ids are the UniqueId values that CoreAudioCaptureDeviceEnumerator passes on.
MediaStatus CoreAudio::SelectMicrophone(const std::shared_ptr<const ISourceDeviceInfo>& device,
                                        const std::shared_ptr<logging::Logger>& logger,
                                        std::shared_ptr<CoreAudioDevice>* selected) {
    const auto devices = EnumerateDevices(CoreAudioDeviceType::Input);
    if (devices.empty()) {
        return MediaStatus::DeviceNotFound;
    }
    const std::string id = device->GetId();
    for (const auto& candidate : devices) {
        if (candidate->UniqueId != id) {
            continue;
        }
        std::string error;
        if (!AudioSession::SharedInstance().SetPreferredInput(candidate->PortDescription, &error)) {
            return MediaStatus::DeviceBusy;
        }
        *selected = candidate;
        TAVRIN_LOG(logger, Debug) << "Selected requested audio device [" << *candidate << "]";
        return MediaStatus::OK;
    }
    return MediaStatus::DeviceNotFound;
}

// Describes uncompressed audio, where a packet is one frame. Interleaved 16-bit stereo has 2 * 2 =
// 4 bytes per frame. The non-interleaved protocols keep 2 or 4 bytes whatever the channel count,
// because each channel then has its own buffer and the sizes describe one of them.
CoreAudio::AudioStreamBasicDescription CoreAudio::AudioStreamBasicDescriptionFromAudioParameters(
    const pipeline::MediaProtocol& protocol, const pipeline::audio::AudioChannels& channels, uint64_t sampleRate) {
    using namespace platform::audiotoolbox;
    AudioStreamBasicDescription description;
    // An undefined protocol is no error here: the description goes back with none of the
    // assignments below made.
    if (protocol == pipeline::MediaProtocol::kUndefined) {
        return description;
    }
    // Relies on the enumeration's values being the channel counts themselves.
    const uint32_t channelCount = static_cast<uint32_t>(channels);
    description.mSampleRate = static_cast<double>(sampleRate);
    description.mFormatID = kAudioFormatLinearPCM;
    description.mChannelsPerFrame = channelCount;
    description.mFramesPerPacket = 1;
    description.mReserved = 0;
    switch (protocol) {
        case pipeline::MediaProtocol::kPcm:
            description.mFormatFlags = kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked;
            description.mBitsPerChannel = 16;
            description.mBytesPerFrame = 2 * channelCount;
            break;
        case pipeline::MediaProtocol::kPcmFloat:
            description.mFormatFlags = kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked;
            description.mBitsPerChannel = 32;
            description.mBytesPerFrame = 4 * channelCount;
            break;
        case pipeline::MediaProtocol::kPcmD:
            description.mFormatFlags =
                kAudioFormatFlagIsSignedInteger | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
            description.mBitsPerChannel = 16;
            description.mBytesPerFrame = 2;
            break;
        case pipeline::MediaProtocol::kPcmFloatD:
            description.mFormatFlags =
                kAudioFormatFlagIsFloat | kAudioFormatFlagIsPacked | kAudioFormatFlagIsNonInterleaved;
            description.mBitsPerChannel = 32;
            description.mBytesPerFrame = 4;
            break;
        default:
            TAVRIN_FAIL("MediaProtocol [" << protocol << "] is not recognized");
    }
    // Holds because mFramesPerPacket is 1. CoreAudioConverter divides byte counts by this field to
    // get packets.
    description.mBytesPerPacket = description.mBytesPerFrame;
    return description;
}

// Goes by flags and bit depth together: packed 32-bit float gives kPcmFloat, packed 16-bit signed
// integer gives kPcm. Other combinations, such as 24-bit integers, are asserted on and return
// false with *protocol untouched.
bool CoreAudio::TryGetMediaProtocolFromAudioStreamBasicDescription(const AudioStreamBasicDescription& description,
                                                                   pipeline::MediaProtocol* protocol) {
    using namespace platform::audiotoolbox;
    if ((description.mFormatFlags & kAudioFormatFlagIsPacked) == 0) {
        TAVRIN_DEBUG_ASSERT(
            false, "Only packed formats are supported. Received format flags: [" << description.mFormatFlags << "]");
        return false;
    }
    if ((description.mFormatFlags & kAudioFormatFlagIsFloat) != 0 && description.mBitsPerChannel == 32) {
        *protocol = pipeline::MediaProtocol::kPcmFloat;
        return true;
    }
    if ((description.mFormatFlags & kAudioFormatFlagIsSignedInteger) != 0 && description.mBitsPerChannel == 16) {
        *protocol = pipeline::MediaProtocol::kPcm;
        return true;
    }
    TAVRIN_DEBUG_ASSERT(false, "Format with format flags [" << description.mFormatFlags << "] is not recognized");
    return false;
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
