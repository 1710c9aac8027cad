#pragma once

#include "Media/Stream/Switching/StreamInfo.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// The input data of one switching stream. Absent options take the strategies' defaults.
struct SwitchingStreamData {
    // In the caller's order.
    std::vector<std::unique_ptr<StreamInfo>> streams;
    // Used only with two or more groups.
    boost::optional<std::chrono::milliseconds> groupsStreamFailureTimeout;
    boost::optional<std::chrono::milliseconds> abrStreamFailureTimeout;
    boost::optional<std::chrono::milliseconds> bitRateDecreaseThreshold;
    boost::optional<std::chrono::milliseconds> bitRateIncreaseThreshold;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
