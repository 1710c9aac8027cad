#pragma once

#include "Media/Converter/IStreamConversionStrategy.h"

namespace tavrin {
namespace media {
namespace converter {

// Never converts; converting anyway is a fault.
class NoOperationStreamConversionStrategy final : public IStreamConversionStrategy {
public:
    bool NeedsConversion(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const override;
    std::shared_ptr<webrtc::IStreamSubscription> Convert(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia,
        const std::shared_ptr<logging::Logger>& logger) override;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
