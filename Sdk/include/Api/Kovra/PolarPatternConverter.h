#pragma once

#include "Sdk/Kovra/PolarPattern.h"

#include "Sdk/Media/Audio/PolarPattern.h"

#include <boost/optional.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Public microphone polar patterns to the audio layer's; Automatic is the absence of a pattern.
class PolarPatternConverter {
public:
    // Throws TavrinException for a value outside the enumeration.
    static boost::optional<media::audio::PolarPattern> ConvertKovraPolarPatternToInternal(
        const tavrin::kovra::PolarPattern& pattern);
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
