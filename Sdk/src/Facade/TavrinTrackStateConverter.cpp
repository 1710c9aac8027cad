#include "Sdk/Facade/TavrinTrackStateConverter.h"

#include "Facade/TavrinEnumConversionFailure.h"

#include <cstdint>

namespace tavrin {
namespace facade {

tavrin::room::TrackState TavrinTrackStateConverter::fromObjCEnum(TavrinTrackState value) {
    if (static_cast<uint64_t>(value) < 3u) {
        return static_cast<tavrin::room::TrackState>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert Obj-C TavrinTrackState [%ld]",
                                               static_cast<long>(value), __FILE__, __LINE__);
}

TavrinTrackState TavrinTrackStateConverter::fromCppEnum(tavrin::room::TrackState value) {
    if (static_cast<uint32_t>(value) < 3u) {
        return static_cast<TavrinTrackState>(value);
    }
    TavrinEnumConversionFailure::FailFormatted("Unable to convert C++ TrackState [%d]", static_cast<int>(value),
                                               __FILE__, __LINE__);
}

}  // namespace facade
}  // namespace tavrin
