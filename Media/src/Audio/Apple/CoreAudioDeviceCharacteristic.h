/*
 * Numbers the kinds of audio port and gives each its name when streamed, by using the number as an
 * index into a table.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

// The kind of an audio port.
enum class CoreAudioDeviceCharacteristic : uint8_t {
    None = 0,
    LineIn = 1,
    BuiltInMic = 2,
    HeadsetMic = 3,
    LineOut = 4,
    Headphones = 5,
    BluetoothA2DP = 6,
    BluetoothLE = 7,
    BuiltInReceiver = 8,
    BuiltInSpeaker = 9,
    HDMI = 10,
    AirPlay = 11,
    BluetoothHFP = 12,
    USBAudio = 13,
    CarAudio = 14,
};

inline std::ostream& operator<<(std::ostream& stream, const CoreAudioDeviceCharacteristic& characteristic) {
    // The order must follow the enumerators, which run from 0 to 14 without a hole: BluetoothHFP
    // is 12, and so is its entry. A new kind needs its name at the same position.
    static const char* const kNames[] = {
        "None",       "LineIn",        "BuiltInMic",   "HeadsetMic",      "LineOut",
        "Headphones", "BluetoothA2DP", "BluetoothLE",  "BuiltInReceiver", "BuiltInSpeaker",
        "HDMI",       "AirPlay",       "BluetoothHFP", "USBAudio",        "CarAudio"};
    // Widened because a uint8_t would be streamed as a character instead of a number.
    const auto value = static_cast<uint32_t>(characteristic);
    if (value < sizeof(kNames) / sizeof(kNames[0])) {
        return stream << kNames[value];
    }
    return stream << "[Unknown tavrin::media::audio::apple::CoreAudioDeviceCharacteristic=" << value << "]";
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
