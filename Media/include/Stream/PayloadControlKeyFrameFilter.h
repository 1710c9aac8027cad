#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace stream {

// Turns "RequiresKeyFrame" control payloads into key-frame requests on the subscription, for its SSRC
// or, without one, for the low 32 bits of the payload's identifier. Every payload passes on.
class PayloadControlKeyFrameFilter final : public pipeline::ISharedPayloadFilter {
public:
    PayloadControlKeyFrameFilter(const std::weak_ptr<webrtc::IStreamSubscription>& subscription,
                                 const boost::optional<uint32_t>& ssrc)
        : subscription_(subscription), ssrc_(ssrc) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::weak_ptr<webrtc::IStreamSubscription> subscription_;
    const boost::optional<uint32_t> ssrc_;
};

}  // namespace stream
}  // namespace media
}  // namespace tavrin
