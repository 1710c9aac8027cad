#include "Sdk/Api/Kovra/LocationConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

boost::optional<pipeline::SourceDeviceLocation> LocationConverter::ConvertKovraLocationToInternal(
    const tavrin::kovra::Location& location) {
    switch (location) {
        case tavrin::kovra::Location::Automatic:
            return boost::none;
        case tavrin::kovra::Location::Upper:
            return pipeline::SourceDeviceLocation::kUpper;
        case tavrin::kovra::Location::Lower:
            return pipeline::SourceDeviceLocation::kLower;
    }
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::Location value ["
        << static_cast<int32_t>(location) << "] to pipeline::SourceDeviceLocation");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
