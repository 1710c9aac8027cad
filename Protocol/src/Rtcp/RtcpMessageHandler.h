#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Rtcp/IRtcpMessageHandler.h"
#include "Protocol/Rtcp/IRtcpMessageHandlerServices.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/IRtcpStatisticsHandlerFactory.h"
#include "Protocol/Rtcp/NtpTimeStampConverterCollection.h"
#include "Protocol/Rtcp/RtcpSourceRetriever.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Sdp/SdpToolVersionHelper.h"
#include "Rtcp/RtcpBufferToPipelinePayloadConverter.h"
#include "Rtcp/RtcpSourceFactory.h"

#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {

// The receiving end of RTCP of one peer connection: its registered streams, and the one DTLS
// context retriever and receive pipeline made, at the first datagram that can be read, from the
// streams registered by then. Until then every datagram is dropped with a log line and the next one
// tries again, so a datagram that comes before the streams costs nothing later. Confined to the
// thread of the connection's socket dispatcher (checked, log only).
class RtcpMessageHandler final : public IRtcpMessageHandler, public std::enable_shared_from_this<RtcpMessageHandler> {
public:
    static std::shared_ptr<RtcpMessageHandler> CreateRtcpMessageHandler(
        std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
        std::shared_ptr<const IRtcpDtlsContextRetrieverFactory> retrieverFactory,
        std::shared_ptr<const RtcpSourceFactory> sourceFactory,
        const std::shared_ptr<IFirstValidPacketNotifier>& firstValidPacketNotifier,
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory,
        std::shared_ptr<const IRtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory,
        std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics,
        std::shared_ptr<logging::Logger> logger);

    RtcpMessageHandler(std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter,
                       std::shared_ptr<const IRtcpDtlsContextRetrieverFactory> retrieverFactory,
                       std::shared_ptr<const RtcpSourceFactory> sourceFactory,
                       std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                       std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory,
                       std::shared_ptr<const IRtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory,
                       std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics,
                       std::shared_ptr<logging::Logger> logger);

    void Initialize(const std::shared_ptr<IFirstValidPacketNotifier>& firstValidPacketNotifier);
    // What the receive pipeline needs of the connection's streams: the stream each SSRC's statistics
    // count under, the sent streams' NTP converters and the remote tool's version. Until the first
    // two are given no pipeline is made (the datagrams are dropped); a later call replaces all three
    // for a pipeline not yet made.
    void Initialize(std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup,
                    std::shared_ptr<const NtpTimeStampConverterCollection> ntpTimeStampConverters,
                    std::shared_ptr<const sdp::SdpToolVersionHelper> toolVersionHelper);

    void HandleMessage(const std::shared_ptr<const memory::IBuffer>& datagram,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;
    void HandleMessage(const memory::Buffer2View<const uint8_t*>& datagram,
                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;

    // The registrations; the disposable ends the stream's registration and those of its SSRCs.
    bool TryAddIStream(const std::shared_ptr<IRtcpSourceOrigin>& origin, const std::shared_ptr<sdp::SdpMedia>& media,
                       std::unique_ptr<disposable::IDisposable>* registration);
    bool TryAddIStream(const std::vector<rtp::parsing::RtpSsrc>& ssrcs,
                       const std::shared_ptr<IRtcpSourceSubscription>& subscription,
                       const std::shared_ptr<sdp::SdpMedia>& media,
                       std::unique_ptr<disposable::IDisposable>* registration);
    void HandleFirstValidPacket(rtp::StreamIdentifier stream, const std::optional<rtp::parsing::RtpSsrc>& ssrc);

private:
    template <typename T>
    struct SourceAndSdpMedia {
        std::shared_ptr<T> source;
        std::weak_ptr<sdp::SdpMedia> media;
        std::unordered_set<rtp::parsing::RtpSsrc> ssrcs;
    };

    bool TryGetOrCreatePipeline(const memory::Buffer2View<const uint8_t*>& datagram,
                                const network::SenderReceiverSocketAddressPair& addressPair);
    bool TryCreatePipeline(const memory::Buffer2View<const uint8_t*>& datagram,
                           const network::SenderReceiverSocketAddressPair& addressPair);
    void RemoveSourceOriginStream(rtp::StreamIdentifier stream);
    void RemoveSourceSubscriptionStream(rtp::StreamIdentifier stream);

    const std::shared_ptr<const RtcpBufferToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const IRtcpDtlsContextRetrieverFactory> retrieverFactory_;
    const std::shared_ptr<const RtcpSourceFactory> sourceFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const IRtcpStatisticsHandlerFactory> statisticsHandlerFactory_;
    const std::shared_ptr<const IRtcpReceiverReportExtendedStatisticsCalculatorFactory> calculatorFactory_;
    const std::shared_ptr<RtcpSubscriptionStatisticsManager> subscriptionStatistics_;
    const std::shared_ptr<logging::Logger> logger_;
    disposable::DisposableList disposables_;
    const std::shared_ptr<RtcpSourceRetriever<IRtcpSourceOrigin>> originRetriever_;
    const std::shared_ptr<RtcpSourceRetriever<IRtcpSourceSubscription>> subscriptionRetriever_;
    threading::ThreadAsserter threadAsserter_;
    std::unique_ptr<disposable::IDisposable> pipelineRegistration_;
    std::shared_ptr<protocol::crypto::IDtlsContextRetriever> retriever_;
    std::shared_ptr<RtcpSourceFactory::Pipeline> pipeline_;
    std::shared_ptr<const rtp::RtpStatisticsKeyLookup> keyLookup_;
    std::shared_ptr<const NtpTimeStampConverterCollection> ntpTimeStampConverters_;
    std::shared_ptr<const sdp::SdpToolVersionHelper> toolVersionHelper_;
    std::unordered_map<rtp::StreamIdentifier, SourceAndSdpMedia<IRtcpSourceOrigin>> origins_;
    std::unordered_map<rtp::StreamIdentifier, SourceAndSdpMedia<IRtcpSourceSubscription>> subscriptions_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
