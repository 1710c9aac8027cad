#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "Stream/Switching/Abr/StreamContextInternal.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace abr {

// The layers, lowest bit rate first, and the working lists the selection refills in place.
struct StreamContextLists {
    std::vector<std::unique_ptr<StreamContextInternal>> contexts;
    std::vector<std::reference_wrapper<StreamContextInternal>> nonFailedContexts;
    std::vector<std::reference_wrapper<StreamContextInternal>> onDemandContexts;
    std::atomic<bool> firstPayloadReceived{false};
};

// The input data as the strategy keeps them.
struct AbrDataInternal {
    std::shared_ptr<protocol::sdp::Sdp> description;
    uint32_t outputSsrc = 0;
    uint32_t clockRate = 0;
    std::unique_ptr<StreamContextLists> contexts;
    std::chrono::microseconds streamFailureTimeout{0};
    std::chrono::microseconds bitRateDecreaseThreshold{0};
    std::chrono::microseconds bitRateIncreaseThreshold{0};
    bool isAudioStream = false;
    bool usedAsOrigin = false;
};

}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
