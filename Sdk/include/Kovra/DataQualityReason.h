#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// What limits the bit rate, by severity: where several reasons meet, the largest wins.
enum class DataQualityReason : int32_t {
    None = 0,
    UploadLimited = 1,
    DownloadLimited = 2,
    PublisherLimited = 3,
    NetworkLimited = 4,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const DataQualityReason& reason) {
    switch (reason) {
        case DataQualityReason::None:
            return stream << "None";
        case DataQualityReason::UploadLimited:
            return stream << "UploadLimited";
        case DataQualityReason::DownloadLimited:
            return stream << "DownloadLimited";
        case DataQualityReason::PublisherLimited:
            return stream << "PublisherLimited";
        case DataQualityReason::NetworkLimited:
            return stream << "NetworkLimited";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
