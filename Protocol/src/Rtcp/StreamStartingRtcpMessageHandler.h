#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IRtcpMessageHandlerServices.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/IRtcpStatisticsHandlerFactory.h"
#include "Protocol/Rtcp/IStreamStartingRtcpMessageHandler.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtcp/RtcpSourceRetriever.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpSourceFactory.h"

#include <memory>
#include <ostream>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Receives the RTCP of slave connections that the master's application track carries, one compound
// per buffer, without socket or address pair. Streams are registered under the SSRCs of their SDP,
// then FinishAddingIStreams builds one receive pipeline over them; a stream's SSRCs end with its
// registration. Confined to the application track's dispatcher (checked, log only).
class StreamStartingRtcpMessageHandler final : public IStreamStartingRtcpMessageHandler,
                                               public std::enable_shared_from_this<StreamStartingRtcpMessageHandler> {
public:
    // calculatorFactory and subscriptionStatistics may be null (no receiver-report figures); without NTP
    // converters (or an SSRC's converter) the figures have no round-trip times.
    StreamStartingRtcpMessageHandler(
        std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
        std::shared_ptr<const IRtcpDtlsContextRetrieverFactory> retrieverFactory,
        std::shared_ptr<const RtcpSourceFactory> sourceFactory,
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory,
        std::shared_ptr<const IRtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory,
        std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics,
        std::shared_ptr<logging::Logger> logger, std::shared_ptr<rtp::RtpStatisticsKeyLookup> keyLookup = nullptr,
        std::shared_ptr<const NtpTimeStampConverterCollection> ntpTimeStampConverters = nullptr);

    // False, *registration untouched, when the stream's identifier is registered already.
    bool TryAddIStream(const std::vector<sdp::SdpMediaSsrc>& ssrcs, const std::shared_ptr<IRtcpSourceOrigin>& origin,
                       const std::shared_ptr<sdp::SdpMedia>& media,
                       std::unique_ptr<disposable::IDisposable>* registration) override;
    bool TryAddIStream(const std::vector<sdp::SdpMediaSsrc>& ssrcs,
                       const std::shared_ptr<IRtcpSourceSubscription>& subscription,
                       const std::shared_ptr<sdp::SdpMedia>& media,
                       std::unique_ptr<disposable::IDisposable>* registration) override;
    // Builds the receive pipeline once; false when it exists already, there are no streams or the
    // pipeline cannot be made (a later call tries again).
    bool FinishAddingIStreams() override;
    void HandleRtcpData(const std::shared_ptr<const memory::IBuffer>& data) override;

    void Print(std::ostream* stream) const override { *stream << "StreamStartingRtcpMessageHandler[]"; }

private:
    template <typename T>
    struct SourceAndSdpMedia {
        std::shared_ptr<T> source;
        std::shared_ptr<sdp::SdpMedia> media;
        std::unordered_set<rtp::parsing::RtpSsrc> ssrcs;
    };

    using Removal = void (StreamStartingRtcpMessageHandler::*)(rtp::StreamIdentifier);

    template <typename T>
    bool TryAdd(const std::vector<sdp::SdpMediaSsrc>& ssrcs, const std::shared_ptr<T>& source,
                const std::shared_ptr<sdp::SdpMedia>& media,
                std::unordered_map<rtp::StreamIdentifier, SourceAndSdpMedia<T>>* table,
                RtcpSourceRetriever<T>* retriever, Removal remove,
                std::unique_ptr<disposable::IDisposable>* registration);
    template <typename T>
    static void Remove(rtp::StreamIdentifier stream,
                       std::unordered_map<rtp::StreamIdentifier, SourceAndSdpMedia<T>>* table,
                       RtcpSourceRetriever<T>* retriever);
    void RemoveSourceOriginStream(rtp::StreamIdentifier stream);
    void RemoveSourceSubscriptionStream(rtp::StreamIdentifier stream);

    const std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const IRtcpDtlsContextRetrieverFactory> retrieverFactory_;
    const std::shared_ptr<const RtcpSourceFactory> sourceFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory_;
    const std::shared_ptr<const IRtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory_;
    // Where given, every registered SSRC is mapped to the first stream that names it.
    const std::shared_ptr<rtp::RtpStatisticsKeyLookup> keyLookup_;
    const std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics_;
    const std::shared_ptr<const NtpTimeStampConverterCollection> ntpTimeStampConverters_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<RtcpSourceRetriever<IRtcpSourceOrigin>> originRetriever_;
    const std::shared_ptr<RtcpSourceRetriever<IRtcpSourceSubscription>> subscriptionRetriever_;
    threading::ThreadAsserter threadAsserter_;
    disposable::DisposableList statisticsRegistrations_;
    std::shared_ptr<RtcpSourceFactory::Pipeline> pipeline_;
    std::unique_ptr<disposable::IDisposable> pipelineRegistration_;
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> retriever_;
    std::unordered_map<rtp::StreamIdentifier, SourceAndSdpMedia<IRtcpSourceOrigin>> origins_;
    std::unordered_map<rtp::StreamIdentifier, SourceAndSdpMedia<IRtcpSourceSubscription>> subscriptions_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
