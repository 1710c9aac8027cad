#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "Stream/Switching/Abr/StreamContext.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace abr {

// What an adaptive bit-rate strategy is made from. Absent durations take the strategy's defaults.
struct AbrInputData {
    // The output's description: one media section, the output SSRC.
    std::shared_ptr<protocol::sdp::Sdp> description;
    uint32_t outputSsrc = 0;
    // In any order; not empty.
    std::vector<std::unique_ptr<const StreamContext>> contexts;
    boost::optional<std::chrono::milliseconds> streamFailureTimeout;
    boost::optional<std::chrono::milliseconds> bitRateDecreaseThreshold;
    boost::optional<std::chrono::milliseconds> bitRateIncreaseThreshold;
    // Set for the strategy behind a switching stream origin; its clones have it clear.
    bool isUsedAsOrigin = false;
};

}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
