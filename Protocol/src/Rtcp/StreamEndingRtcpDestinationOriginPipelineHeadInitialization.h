#pragma once

#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/IRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/SsrcAndMediaIndex.h"
#include "Rtcp/PipelinePayloadToRtcpMessageConverter.h"
#include "Rtcp/RtcpSourceFactory.h"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The origin side of a stream that ends in the process: the head's pipeline is built at once,
// unprotected, and ends in a subscription-feeding source that hands the origin's RTCP (receiver
// reports, PLI, NACK) to the source subscription feeding the stream. The stream's SSRCs are all
// known at construction.
class StreamEndingRtcpDestinationOriginPipelineHeadInitialization final
    : public IRtcpDestinationOriginPipelineHeadInitialization {
public:
    // The dispatching filter hops onto the dispatcher (passing on at once on its own thread).
    StreamEndingRtcpDestinationOriginPipelineHeadInitialization(
        std::vector<SsrcAndMediaIndex> mediaSsrcs, std::shared_ptr<IRtcpSourceSubscription> sourceSubscription,
        std::shared_ptr<threading::IDispatcher> dispatcher, std::shared_ptr<Filter> dispatchingFilter,
        std::shared_ptr<const RtcpSourceFactory> sourceFactory,
        std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter,
        std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    void InitializeOriginPipelineHead(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                                      const PipelineInitializationCallback& callback) override;
    void ProvideNewSsrcHandler(const std::shared_ptr<IRtcpDestinationOrigin>& origin,
                               const NewSsrcHandler& handler) override;

private:
    const std::vector<SsrcAndMediaIndex> mediaSsrcs_;
    const std::shared_ptr<IRtcpSourceSubscription> sourceSubscription_;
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
