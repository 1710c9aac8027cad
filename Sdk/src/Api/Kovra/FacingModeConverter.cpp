/*
 * Translates camera facing modes between the public kovra enumeration and the pipeline's. The
 * public side has one value more, Automatic, which the pipeline side expresses as an empty
 * optional. Both directions follow that rule, so the four public values survive a round trip.
 */
#include "Sdk/Api/Kovra/FacingModeConverter.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/Checks.h"

#include <cstdio>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

boost::optional<pipeline::SourceDeviceFacingMode> FacingModeConverter::ConvertKovraFacingModeToInternal(
    const tavrin::kovra::FacingMode& mode) {
    switch (mode) {
        case tavrin::kovra::FacingMode::Automatic:
            // An empty result means Automatic and is not an error. It differs from Undefined,
            // which yields an engaged optional holding kUndefined.
            return boost::none;
        case tavrin::kovra::FacingMode::Undefined:
            return pipeline::SourceDeviceFacingMode::kUndefined;
        case tavrin::kovra::FacingMode::User:
            return pipeline::SourceDeviceFacingMode::kUserFacing;
        case tavrin::kovra::FacingMode::Environment:
            return pipeline::SourceDeviceFacingMode::kEnvironmentFacing;
    }
    char message[1024];
    // snprintf cuts the text to the buffer and terminates it; the cast supplies the unsigned
    // argument that %u expects.
    std::snprintf(message, sizeof(message),
                  "Unable to map kovra"
                  "::FacingMode value [%u] to pipeline::SourceDeviceFacingMode",
                  static_cast<unsigned>(mode));
    system::TavrinDebugAssert::FailCheck(message, __FILE__, __LINE__, logging::LogLevel::Warn);
}

tavrin::kovra::FacingMode FacingModeConverter::ConvertInternalFacingModeToKovra(
    const boost::optional<pipeline::SourceDeviceFacingMode>& mode) {
    // Has to come before the switch, because dereferencing an empty optional is not allowed.
    if (!mode) {
        return tavrin::kovra::FacingMode::Automatic;
    }
    switch (*mode) {
        case pipeline::SourceDeviceFacingMode::kUndefined:
            return tavrin::kovra::FacingMode::Undefined;
        case pipeline::SourceDeviceFacingMode::kUserFacing:
            return tavrin::kovra::FacingMode::User;
        case pipeline::SourceDeviceFacingMode::kEnvironmentFacing:
            return tavrin::kovra::FacingMode::Environment;
    }
    // The optional is engaged by now, so reading the value for the message is valid.
    TAVRIN_FAIL("Unable to map pipeline::SourceDeviceFacingMode value [" << *mode
                                                                         << "] to kovra"
                                                                            "::FacingMode");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
