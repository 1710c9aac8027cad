#include "Media/MediaStatus.h"

namespace tavrin {
namespace media {

std::ostream& operator<<(std::ostream& stream, const MediaStatus& status) {
    static const char* const kNames[] = {"OK",
                                         "DeviceNotConnected",
                                         "DeviceBusy",
                                         "DeviceNotFound",
                                         "SettingNotSupported",
                                         "SettingTemporarilyUnavailable",
                                         "Aborted",
                                         "Timeout",
                                         "Failed"};
    const auto index = static_cast<uint32_t>(status);
    if (index < sizeof(kNames) / sizeof(kNames[0])) {
        return stream << kNames[index];
    }
    return stream << "[Unknown tavrin::media::MediaStatus=" << index << "]";
}

}  // namespace media
}  // namespace tavrin
