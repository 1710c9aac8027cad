#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace kovra {

// How much media flows: none, audio only, or video or application media too.
enum class DataQualityStatus : int32_t {
    NoData = 0,
    AudioOnly = 1,
    All = 2,
};

// The value's name; nothing for a value outside the enumeration.
inline std::ostream& operator<<(std::ostream& stream, const DataQualityStatus& status) {
    switch (status) {
        case DataQualityStatus::NoData:
            return stream << "NoData";
        case DataQualityStatus::AudioOnly:
            return stream << "AudioOnly";
        case DataQualityStatus::All:
            return stream << "All";
    }
    return stream;
}

}  // namespace kovra
}  // namespace tavrin
