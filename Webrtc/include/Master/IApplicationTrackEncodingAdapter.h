#pragma once

#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The writing end of one outgoing application track: every payload given to it leaves as an
// application-track message published into the track's stream origin.
class IApplicationTrackEncodingAdapter {
public:
    virtual ~IApplicationTrackEncodingAdapter() = default;
    virtual void PublishPayload(const std::shared_ptr<pipeline::Payload>& payload) = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
