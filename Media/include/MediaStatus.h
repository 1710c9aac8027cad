#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// The outcome of a device or media operation.
enum class MediaStatus : int32_t {
    OK = 0,
    DeviceNotConnected = 1,
    DeviceBusy = 2,
    DeviceNotFound = 3,
    SettingNotSupported = 4,
    SettingTemporarilyUnavailable = 5,
    Aborted = 6,
    Timeout = 7,
    Failed = 8,
};

// The enumerator's name; "[Unknown tavrin::media::MediaStatus=<n>]" for any other value.
std::ostream& operator<<(std::ostream& stream, const MediaStatus& status);

}  // namespace media
}  // namespace tavrin
