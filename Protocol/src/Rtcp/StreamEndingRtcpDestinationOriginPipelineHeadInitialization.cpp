/*
 * Builds the head of an origin's receiving pipeline for a stream that ends in this process.
 * Initialization chains a subscription-feeding source into a decoding filter and hands that
 * filter, the dispatcher and the dispatching filter to the callback before returning. The media
 * SSRCs are announced separately, straight from the fixed list, so neither method waits for
 * traffic or keeps the callback it is given.
 */
#include "Rtcp/StreamEndingRtcpDestinationOriginPipelineHeadInitialization.h"

#include "Protocol/Rtcp/SingleSourceRtcpSourceRetriever.h"
#include "Rtcp/DecodingRtcpMessageFilter.h"
#include "Rtp/NullDtlsContextRetriever.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The identifier is read through the member, since the parameter is empty once moved from. This
// relies on sourceSubscription_ being declared before sourceIdentifier_, and on the subscription
// not being null.
StreamEndingRtcpDestinationOriginPipelineHeadInitialization::
    StreamEndingRtcpDestinationOriginPipelineHeadInitialization(
        std::vector<SsrcAndMediaIndex> mediaSsrcs, std::shared_ptr<IRtcpSourceSubscription> sourceSubscription,
        std::shared_ptr<threading::IDispatcher> dispatcher, std::shared_ptr<Filter> dispatchingFilter,
        std::shared_ptr<const RtcpSourceFactory> sourceFactory,
        std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> converter, std::shared_ptr<logging::Logger> logger)
    : mediaSsrcs_(std::move(mediaSsrcs)),
      sourceSubscription_(std::move(sourceSubscription)),
      dispatcher_(std::move(dispatcher)),
      dispatchingFilter_(std::move(dispatchingFilter)),
      sourceFactory_(std::move(sourceFactory)),
      converter_(std::move(converter)),
      logger_(std::move(logger)),
      sourceIdentifier_(sourceSubscription_->GetIdentifier().GetValue()) {}

void StreamEndingRtcpDestinationOriginPipelineHeadInitialization::Print(std::ostream* stream) const {
    *stream << "StreamEndingRtcpDestinationOriginPipelineHeadInitialization[SourceIdentifier=" << sourceIdentifier_
            << ", MediaSsrcs=";
    // Empty before the first entry only, so two entries print as "a, b" and an empty list prints
    // nothing.
    const char* separator = "";
    for (const auto& entry : mediaSsrcs_) {
        *stream << separator << entry;
        separator = ", ";
    }
    *stream << "]";
}

void StreamEndingRtcpDestinationOriginPipelineHeadInitialization::InitializeOriginPipelineHead(
    const std::shared_ptr<IRtcpDestinationOrigin>& origin, const PipelineInitializationCallback& callback) {
    // In the process there are no round-trip figures to add: no calculators.
    const auto source = sourceFactory_->CreateStreamSubscriptionFeedingRtcpSource(
        std::make_shared<SingleSourceRtcpSourceRetriever<IRtcpSourceSubscription>>(sourceSubscription_), {}, nullptr,
        logger_);
    // The feeding source is the decoding filter's only handler, so decoded messages go nowhere
    // else from there.
    std::vector<std::shared_ptr<IRtcpDecryptedCompoundMessageHandler>> handlers{source};
    const std::shared_ptr<Filter> decoding =
        std::make_shared<DecodingRtcpMessageFilter>(std::move(handlers), converter_);
    // The null DTLS context retriever goes with the unprotected pipeline; the decoding filter is
    // the sole entry of the last list.
    callback(origin, std::make_shared<rtp::NullDtlsContextRetriever>(), dispatcher_, dispatchingFilter_, {},
             {decoding});
}

void StreamEndingRtcpDestinationOriginPipelineHeadInitialization::ProvideNewSsrcHandler(
    const std::shared_ptr<IRtcpDestinationOrigin>& origin, const NewSsrcHandler& handler) {
    // Calls the handler once per entry, in list order, before returning; with an empty list it is
    // never called.
    for (const auto& entry : mediaSsrcs_) {
        handler(origin, entry.ssrc, entry.mediaIndex);
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
