/*
 * Maps the four public auto focus modes one to one onto the media layer's modes and fails on a
 * value that is none of them.
 */
#include "Sdk/Api/Kovra/AutoFocusModeConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

media::video::AutoFocusMode AutoFocusModeConverter::ConvertKovraAutoFocusModeToInternal(
    const tavrin::kovra::AutoFocusMode& mode) {
    switch (mode) {
        case tavrin::kovra::AutoFocusMode::Automatic:
            return media::video::AutoFocusMode::Automatic;
        case tavrin::kovra::AutoFocusMode::Locked:
            return media::video::AutoFocusMode::Locked;
        case tavrin::kovra::AutoFocusMode::AutoThenLocked:
            return media::video::AutoFocusMode::AutoThenLocked;
        case tavrin::kovra::AutoFocusMode::Continuous:
            return media::video::AutoFocusMode::Continuous;
    }
    // There is no default mode to fall back on: a value without a case above ends here, so an
    // enumerator added to the public enum must be given its counterpart in the switch.
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::AutoFocusMode value ["
        << mode << "] to media::video::AutoFocusMode");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
