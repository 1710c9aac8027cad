#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {

// A control payload that demands a key frame becomes a key-frame request for the subscription's SSRC on the
// subscription, held weakly; every payload passes on.
class PayloadControlKeyFrameFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit PayloadControlKeyFrameFilter(const std::weak_ptr<webrtc::IStreamSubscription>& subscription)
        : subscription_(subscription) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::weak_ptr<webrtc::IStreamSubscription> subscription_;
};

}  // namespace media
}  // namespace tavrin
