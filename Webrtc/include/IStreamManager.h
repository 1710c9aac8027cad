#pragma once

#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Creates streams and finds live origins by identifier.
class IStreamManager {
public:
    virtual ~IStreamManager() = default;

    // A new origin with a fresh identifier, already findable.
    virtual std::shared_ptr<IStreamOrigin> CreateStream(const std::shared_ptr<protocol::sdp::Sdp>& sdp) = 0;
    // Makes the origin findable by its identifier until it is closed or destroyed.
    virtual void InsertStream(const std::shared_ptr<IStreamOrigin>& origin) = 0;
    virtual std::shared_ptr<IStreamSubscription> SubscribeToStream(const std::shared_ptr<IStream>& stream) const = 0;
    virtual bool TryGetStream(const protocol::rtp::StreamIdentifier& identifier,
                              std::shared_ptr<IStreamOrigin>* origin) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
