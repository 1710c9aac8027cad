#pragma once

#include <cmath>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// The tuning of one origin strategy. The redundancy ratio comes from a description: above 1 it is
// cut to 1 (at most one FEC payload per media payload, so at most 48 per block); a ratio that is not
// above 0 (NaN included) makes no FEC at all.
struct FecEncodingAtStreamOriginParameterManager {
    FecEncodingAtStreamOriginParameterManager(double ratio, uint64_t minimumPayloads, uint64_t minimumFrames)
        : redundancyRatio(ratio > 1 ? 1.0 : (ratio > 0 ? ratio : 0.0)),
          minimumPayloadsToEncode(minimumPayloads),
          minimumFramesToEncode(minimumFrames) {}

    double redundancyRatio;
    uint64_t minimumPayloadsToEncode;
    uint64_t minimumFramesToEncode;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
