#pragma once

#include <cstdint>
#include <vector>

#include <boost/optional.hpp>

#include "Common/System/Uri.h"
#include "Pipeline/MediaType.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {

// One rendition of a primary playlist.
struct HlsPrimaryManifestEntry {
    // The rendition's media playlist, absolute.
    system::Uri uri;
    // Audio alone, or audio then video.
    std::vector<pipeline::MediaType> mediaTypes;
    // Bits per second, as written.
    boost::optional<uint64_t> averageBandwidth;
    // Present only when greater than 0.
    boost::optional<double> frameRate;
    // Height in lines, from the media playlist's file name.
    boost::optional<uint64_t> resolution;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
