#pragma once

#include "Sdk/Kovra/Location.h"

#include "Pipeline/SourceDeviceLocation.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public device locations to the capture layer's; Automatic is the absence of a location.
class LocationConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static boost::optional<pipeline::SourceDeviceLocation> ConvertKovraLocationToInternal(
        const tavrin::kovra::Location& location);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
