/*
 * Prepares a subscription for sending and then lets an inner factory build the pipeline heads from
 * it. The protocol resolver decides the way: protocol pairs lead to TrySetupTranscoding, which may
 * put a converted subscription in place of the original, while an empty list leads to a sender
 * report pipeline if the source was produced locally. Both ways hand on their result in
 * subscriptionToUse, which starts as the original, so a stream that needs neither goes through
 * unchanged. A failure in the resolver or in transcoding returns false before the inner factory is
 * called.
 */
#include "Media/TranscodingDestinationPipelineHeadFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Media/Converter/IStreamConversionStrategy.h"
#include "Media/Converter/IStreamConversionStrategyLookup.h"
#include "Media/Converter/SenderReportPipelineFactory.h"
#include "Media/TranscodingMediaProtocolResolver.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/XSdpOriginationValueType.h"
#include "Webrtc/StreamHelper.h"

#include <boost/none.hpp>

namespace tavrin {
namespace media {

bool TranscodingDestinationPipelineHeadFactory::TryCreatePipelineHeads(
    const std::shared_ptr<webrtc::IStreamOrigin>& origin,
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<protocol::rtcp::IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
    const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
    const std::shared_ptr<protocol::rtp::RtpStatisticsKeyLookup>& keyLookup,
    const std::shared_ptr<const webrtc::RtpTimeSeriesBuilderFactory>& rtpTimeSeriesBuilderFactory,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<webrtc::IRtcpDestinationPipelineHead>* rtcpHead,
    std::shared_ptr<webrtc::IStreamSubscription>* pipelineSubscription) const {
    const auto sourceSdp = subscription->GetSdp();
    const auto& sourceMedias = sourceSdp->GetSdpMedias();
    // Must come before front(), which is undefined on an empty list; with two or more media, all
    // but the first would be ignored.
    TAVRIN_CHECK(sourceMedias.size() == 1, "Source must have one media");
    const auto& sourceMedia = sourceMedias.front();

    TranscodingMediaProtocolResolver::ProtocolPairs pairs;
    // True with an empty list is a result of its own, not a failure: it selects the sender report
    // branch below.
    if (!protocolResolver_->TryDetermineInputAndOutputProtocols(sourceMedia, remoteMedia, localMedia, &pairs)) {
        return false;
    }

    std::shared_ptr<webrtc::IStreamSubscription> subscriptionToUse = subscription;
    if (!pairs.empty()) {
        // Pairs of equal protocols also take this branch, so such a stream gets neither a
        // conversion nor a sender report pipeline.
        if (!TrySetupTranscoding(pairs, subscription, localMedia, remoteMedia, dispatcher, logger,
                                 &subscriptionToUse)) {
            return false;
        }
    } else {
        auto origination = protocol::sdp::XSdpOriginationValueType::kUnknown;
        const bool locallyProduced = protocol::sdp::SdpAccessHelper::TryGetSdpOrigination(sourceMedia, &origination) &&
                                     (origination == protocol::sdp::XSdpOriginationValueType::kGetUserMedia ||
                                      origination == protocol::sdp::XSdpOriginationValueType::kSourceApi);
        if (locallyProduced) {
            // Sender reports are published on the origin: without one there is nowhere to publish them.
            if (!origin) {
                // Not treated as a failure: where the assertion does not stop the program, the
                // heads are still built, from the original subscription and without the sender
                // report pipeline.
                TAVRIN_DEBUG_ASSERT(false, "Stream origin cannot be empty");
            } else {
                const auto ssrc = webrtc::StreamHelper::GetSsrc(subscription);
                // The registration is handed to localMedia and stays there even if the inner
                // factory returns false afterwards. The call also replaces subscriptionToUse.
                localMedia->AddDisposableRegistration(senderReportPipelineFactory_->CreateSenderReportPipeline(
                    protocol::rtp::parsing::RtpSsrc(ssrc), dispatcher, origin, subscription, logger, &subscriptionToUse,
                    boost::none));
            }
        }
    }

    return destinationPipelineHeadFactory_->TryCreatePipelineHeads(
        origin, subscriptionToUse, localMedia, remoteMedia, dispatcher, initialization, ntpTimeStampConverter,
        keyLookup, rtpTimeSeriesBuilderFactory, timeSeriesBuilderFactory, logger, rtcpHead, pipelineSubscription);
}

// Applies at most one conversion. For the pairs (A, A) and (A, B) the first is skipped and the
// second converted; a further pair (C, D) makes the result false although *subscriptionToUse has
// already been replaced, so the caller must not use it after a failure. True does not imply a
// conversion: the subscription may be unchanged.
bool TranscodingDestinationPipelineHeadFactory::TrySetupTranscoding(
    const std::vector<std::pair<pipeline::MediaProtocol, pipeline::MediaProtocol>>& pairs,
    const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
    const std::shared_ptr<protocol::sdp::SdpMedia>& localMedia,
    const std::shared_ptr<protocol::sdp::SdpMedia>& remoteMedia,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher, const std::shared_ptr<logging::Logger>& logger,
    std::shared_ptr<webrtc::IStreamSubscription>* subscriptionToUse) const {
    bool applied = false;
    for (const auto& pair : pairs) {
        if (pair.first == pair.second) {
            continue;
        }
        if (applied) {
            TAVRIN_DEBUG_ASSERT(false, "Only one transcoding pipeline is currently supported.");
            return false;
        }
        // Set before NeedsConversion is asked, so a differing pair that turns out to need no
        // conversion still uses up the single place.
        applied = true;

        std::shared_ptr<converter::IStreamConversionStrategy> strategy;
        if (!strategyLookup_->TryResolve(pair.first, pair.second, &strategy)) {
            return false;
        }
        if (!strategy->NeedsConversion(subscription)) {
            continue;
        }
        // If Convert throws, the assignment does not happen and *subscriptionToUse keeps its old
        // value. Exceptions of other types pass through to the caller.
        try {
            *subscriptionToUse = strategy->Convert(subscription, dispatcher, localMedia, remoteMedia, logger);
        } catch (const system::TavrinException& exception) {
            TAVRIN_DEBUG_ASSERT(false, "Failed to convert strategy [" << static_cast<const void*>(strategy.get())
                                                                      << "] with exception [" << exception.what()
                                                                      << "]");
            return false;
        }
    }
    return true;
}

}  // namespace media
}  // namespace tavrin
