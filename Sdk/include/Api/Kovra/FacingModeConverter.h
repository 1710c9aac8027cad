#pragma once

#include "Sdk/Kovra/FacingMode.h"

#include "Pipeline/SourceDeviceFacingMode.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public facing modes to the capture layer's and back; Automatic is the absence of a facing mode.
class FacingModeConverter {
public:
    static boost::optional<pipeline::SourceDeviceFacingMode> ConvertKovraFacingModeToInternal(
        const tavrin::kovra::FacingMode& mode);
    static tavrin::kovra::FacingMode ConvertInternalFacingModeToKovra(
        const boost::optional<pipeline::SourceDeviceFacingMode>& mode);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
