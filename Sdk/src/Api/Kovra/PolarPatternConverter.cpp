/*
 * Translates the public polar pattern setting into the audio layer's enum, one case per pattern,
 * with an empty optional for the automatic setting.
 */
#include "Sdk/Api/Kovra/PolarPatternConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

boost::optional<media::audio::PolarPattern> PolarPatternConverter::ConvertKovraPolarPatternToInternal(
    const tavrin::kovra::PolarPattern& pattern) {
    switch (pattern) {
        // None is a valid answer here, not an error: callers must read it as no fixed pattern.
        case tavrin::kovra::PolarPattern::Automatic:
            return boost::none;
        case tavrin::kovra::PolarPattern::Omnidirectional:
            return media::audio::PolarPattern::kOmnidirectional;
        case tavrin::kovra::PolarPattern::Cardioid:
            return media::audio::PolarPattern::kCardioid;
        case tavrin::kovra::PolarPattern::Subcardioid:
            return media::audio::PolarPattern::kSubcardioid;
    }
    // Reached only by a value outside the four cases, such as a cast integer.
    TAVRIN_FAIL(
        "Unable to map kovra"
        "::PolarPattern value ["
        << static_cast<int32_t>(pattern) << "] to media::audio::PolarPattern");
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
