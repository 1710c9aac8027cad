#pragma once

#include <cstdint>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// Reads the height of a rendition from the identifier in its playlist's file name.
class ResolutionStringResolver {
public:
    // True when understood: a known identifier ("hd" 720 ...), an audio-only one ("ahi", "alo": set
    // empty) or a decimal number. False leaves *resolution untouched.
    static bool TryGetResolutionFromString(const std::string& text, boost::optional<uint64_t>* resolution);
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
