#pragma once

#include "Sdk/Kovra/StreamEndedReason.h"
#include "Sdk/Kovra/StreamEndedState.h"

#include <string>

namespace tavrin {
namespace kovra {

// The end of a media stream as its ended-info property reports it.
struct MediaStreamEndedInfo {
    StreamEndedState State = StreamEndedState::NotEnded;
    StreamEndedReason Reason = StreamEndedReason::Custom;
    // The end-reason text exactly as it was given.
    std::string Description;
};

inline bool operator==(const MediaStreamEndedInfo& left, const MediaStreamEndedInfo& right) {
    return left.State == right.State && left.Reason == right.Reason && left.Description == right.Description;
}

inline bool operator!=(const MediaStreamEndedInfo& left, const MediaStreamEndedInfo& right) {
    return !(left == right);
}

}  // namespace kovra
}  // namespace tavrin
