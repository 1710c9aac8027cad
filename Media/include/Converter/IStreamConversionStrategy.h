#pragma once

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace protocol {
namespace sdp {
class SdpMedia;
}  // namespace sdp
}  // namespace protocol
namespace threading {
class ThreadsafeDispatcher;
}  // namespace threading
namespace webrtc {
class IStreamSubscription;
}  // namespace webrtc
namespace media {
namespace converter {

// Turns a subscription to an in-process stream into a subscription to a new stream whose media is in
// another protocol.
class IStreamConversionStrategy {
public:
    virtual ~IStreamConversionStrategy() = default;

    virtual bool NeedsConversion(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const = 0;

    // The first media section holds what must live as long as the negotiated stream (its sender reports);
    // the second bounds the output (bit rate, format parameters, FEC).
    virtual std::shared_ptr<webrtc::IStreamSubscription> Convert(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia,
        const std::shared_ptr<logging::Logger>& logger) = 0;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
