#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpSourceFactory.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The subscription side of a stream that ends in the process: the head's pipelines are built at
// once, unprotected, and end in an origin-feeding source that hands the subscription's RTCP
// (sender reports, goodbyes, TMMBN) to the source origin of the stream.
class StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization final
    : public IRtcpDestinationSubscriptionPipelineHeadInitialization {
public:
    StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        std::shared_ptr<IRtcpSourceOrigin> sourceOrigin, std::shared_ptr<threading::IDispatcher> dispatcher,
        std::shared_ptr<Filter> dispatchingFilter, std::shared_ptr<const RtcpSourceFactory> sourceFactory,
        std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter,
        std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    void InitializeSubscriptionPipelineHead(
        const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const PipelineInitializationCallback& callback) override;

private:
    const std::shared_ptr<IRtcpSourceOrigin> sourceOrigin_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<Filter> dispatchingFilter_;
    const std::shared_ptr<const RtcpSourceFactory> sourceFactory_;
    const std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter_;
    const std::shared_ptr<logging::Logger> logger_;
    const uint64_t sourceIdentifier_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
