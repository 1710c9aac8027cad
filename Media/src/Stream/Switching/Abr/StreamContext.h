#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace abr {

// One layer of a multi-bit-rate stream: its origin, the subscription through which the strategy
// receives it, its nominal bit rate and how it makes key frames and bit rate.
struct StreamContext {
    std::shared_ptr<webrtc::IStreamOrigin> origin;
    std::shared_ptr<webrtc::IStreamSubscription> subscription;
    system::BitsPerSecond bitRateInBitsPerSecond;
    // Delivers key frames at a constant period by itself.
    bool constantKeyFramePeriod = false;
    // Not a static layer.
    bool dynamicLayer = false;
    // Can be asked for a lower bit rate through TMMBR.
    bool variableBitRate = false;
};

}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
