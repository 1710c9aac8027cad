#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Media/Stream/Switching/Groups/GroupType.h"
#include "Media/Stream/Switching/Groups/Identifier.h"
#include "Webrtc/IStreamOrigin.h"

#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {

// One input of a switching stream: its origin, its group and what it is as a layer of that group.
struct StreamInfo {
    std::shared_ptr<webrtc::IStreamOrigin> origin;
    groups::Identifier groupId = 0;
    groups::GroupType groupType = groups::GroupType::kOverlap;
    system::BitsPerSecond bitRateInBitsPerSecond;
    // Delivers key frames at a constant period by itself.
    bool constantKeyFramePeriod = false;
    // Not a static layer: chosen as an on-demand layer that is asked for key frames.
    bool dynamicLayer = false;
    // Can be asked for a lower bit rate through TMMBR.
    bool variableBitRate = false;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
