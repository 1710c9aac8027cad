#pragma once

#include "Sdk/Kovra/FacingMode.h"
#include "Sdk/Kovra/MediaType.h"
#include "Sdk/Kovra/SourceDeviceType.h"

#include <ostream>
#include <string>

namespace tavrin {
namespace kovra {

// One capture device, as the session enumerates them.
struct SourceDeviceInfo {
    std::string id;
    std::string name;
    MediaType mediaType = MediaType::Audio;
    SourceDeviceType deviceType = SourceDeviceType::Null;
    FacingMode facingMode = FacingMode::Undefined;
};

inline std::ostream& operator<<(std::ostream& stream, const SourceDeviceInfo& info) {
    return stream << "SourceDeviceInfo["
                  << "id=" << info.id << ", "
                  << "name=" << info.name << ", "
                  << "mediaType=" << info.mediaType << ", "
                  << "deviceType=" << info.deviceType << ", "
                  << "facingMode=" << info.facingMode << "]";
}

}  // namespace kovra
}  // namespace tavrin
