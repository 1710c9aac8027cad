/*
 * Builds the head of a subscription's pipelines for a stream that ends in this process. Each
 * initialization creates a new origin-feeding source around the stream's source origin, puts it
 * behind a decoding filter and passes the result to the callback before returning. The dispatcher,
 * dispatching filter and converter are shared by all calls.
 */
#include "Rtcp/StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization.h"

#include "Protocol/Rtcp/SingleSourceRtcpSourceRetriever.h"
#include "Rtcp/DecodingRtcpMessageFilter.h"
#include "Rtp/NullDtlsContextRetriever.h"

#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The identifier is taken from the member because the parameter has been moved from by then. That
// needs sourceOrigin_ to stay declared ahead of sourceIdentifier_ and the origin to be non-null.
StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization::
    StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization(
        std::shared_ptr<IRtcpSourceOrigin> sourceOrigin, std::shared_ptr<threading::IDispatcher> dispatcher,
        std::shared_ptr<Filter> dispatchingFilter, std::shared_ptr<const RtcpSourceFactory> sourceFactory,
        std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter, std::shared_ptr<logging::Logger> logger)
    : sourceOrigin_(std::move(sourceOrigin)),
      dispatcher_(std::move(dispatcher)),
      dispatchingFilter_(std::move(dispatchingFilter)),
      sourceFactory_(std::move(sourceFactory)),
      converter_(std::move(converter)),
      logger_(std::move(logger)),
      sourceIdentifier_(sourceOrigin_->GetIdentifier().GetValue()) {}

void StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization::Print(std::ostream* stream) const {
    *stream << "StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization[SourceIdentifier="
            << sourceIdentifier_ << "]";
}

void StreamEndingRtcpDestinationSubscriptionPipelineHeadInitialization::InitializeSubscriptionPipelineHead(
    const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
    const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
    const PipelineInitializationCallback& callback) {
    // The factory expects a retriever that looks sources up by SSRC, so the one known origin is
    // wrapped in one.
    const auto source = sourceFactory_->CreateStreamOriginFeedingRtcpSource(
        std::make_shared<SingleSourceRtcpSourceRetriever<IRtcpSourceOrigin>>(sourceOrigin_), logger_);
    std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>> handlers{source};
    const std::shared_ptr<Filter> decoding =
        std::make_shared<DecodingRtcpMessageFilter>(std::move(handlers), converter_);
    // Both subscriptions are handed through untouched; the feeding source is tied to the source
    // origin given at construction, not to the sourceSubscription argument.
    callback(destinationSubscription, sourceSubscription, std::make_shared<rtp::NullDtlsContextRetriever>(),
             dispatcher_, dispatchingFilter_, {}, {decoding});
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
