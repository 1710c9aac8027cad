#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/ISocketManager.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/IPayloadPipeline2.h"
#include "Pipeline/PayloadContainer.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtp/IRtpMessageSource.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/ActiveStunConnectionSelectionStrategy.h"
#include "Rtp/ByteCountStatisticUpdatingRtpStreamSourceFactory.h"
#include "Rtp/Fec/FecEncodingStrategyFactory.h"
#include "Rtp/FrameCountingFilterFactory.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"

#include <memory>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Builds the send pipelines of outgoing RTP, one per outgoing SSRC:
//   head filters; [video] frame and key-frame counters, [audio] frame counter; media bytes;
//   order and loss logging; SSRC mapping; [payload types differ] RED stripping, payload-type
//   mapping, RED conversion; [stream FEC the connection does not share] FEC removal;
//   [negotiated] abs-send-time, playout-delay, ext-marker elements; empty-payload logging, depadding;
//   [FEC shared end to end] FEC update; [stream starts here] ori-seq element then FEC creation;
//   [RED on both connection sides] RED conversion; roll-over counter update;
//   assembly line opened and filled, [SRTP] encryption, header, [SRTP] tag, assembly line closed;
//   header, payload, footer and RTP bytes; statistics; [video] look-back cache; tail filters.
// The ori-seq element precedes FEC (the FEC packets protect it), FEC precedes RED (FEC covers the
// plain media packets, RED carries both) and the roll-over update (FEC packets take sequence
// numbers); the look-back cache keeps finished packets, so a resent one is the packet as it left.
// The media bytes are copied once, into the assembly line; no stage after it copies the packet.
// Header-extension ids are those the local description's "extmap" lines give (RFC 8285); the
// system's own numbers for the kinds it does not name.
class RtpStreamDestinationFactory {
public:
    using Flow = pipeline::PayloadContainer&&;
    using Pipeline = pipeline::IPayloadPipeline2<Flow>;
    using Filters = std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>;
    using StatisticsManager =
        RtpStatisticsManager<RtpSubscriptionStatisticsLookupKey, RtpSubscriptionStatisticsLookupKeyHash>;

    // The look-back window without an "x-max-packet-age".
    static constexpr std::chrono::milliseconds kDefaultLookbackDuration{2000};

    RtpStreamDestinationFactory(
        std::shared_ptr<memory::BufferFactory> bufferFactory,
        std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
        std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory,
        std::shared_ptr<StatisticsManager> statisticsManager,
        std::shared_ptr<const environment::ITimeProvider> timeProvider,
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<const statistics::PointFactory> pointFactory,
        std::shared_ptr<const fec::FecEncodingStrategyFactory> fecEncodingStrategyFactory,
        std::shared_ptr<const ByteCountStatisticUpdatingRtpStreamSourceFactory> byteCountFactory,
        std::shared_ptr<const FrameCountingFilterFactory> frameCountingFilterFactory,
        std::shared_ptr<logging::Logger> logger);

    // The retriever decides SRTP: enabled, the packets are encrypted and tagged with the local key.
    // Without a time-series builder factory the pipeline has no frame or byte counters and its
    // look-back cache keeps no series. An "x-leaky-bucket" value of the local section or its session
    // paces the packets before the socket, on timers of the timer factory (then required), with the
    // forced emission interval and count that the environment may override.
    void CreateSocketEndingRtpStreamDestinationPipeline(
        const SubscriptionStreamIdentifier& identifier, const parsing::RtpSsrc& streamSsrc,
        const parsing::RtpSsrc& outgoingSsrc, const std::shared_ptr<sdp::SdpMedia>& localStreamMedia,
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<network::ISocketManager>& socketManager,
        const std::shared_ptr<stun::ActiveStunConnectionSelectionStrategy>& selectionStrategy,
        const Filters& tailFilters,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<Pipeline>* pipeline) const;

    // Ends in the given in-process source instead of a socket: the common chain without SRTP, whose
    // serialized packets reach the source while it lives.
    void CreateStreamEndingRtpStreamDestinationPipeline(
        const std::shared_ptr<IRtpMessageSource>& messageSource, const SubscriptionStreamIdentifier& identifier,
        const parsing::RtpSsrc& streamSsrc, const parsing::RtpSsrc& outgoingSsrc,
        const std::shared_ptr<sdp::SdpMedia>& localStreamMedia, const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<Pipeline>* pipeline) const;

    // The common chain between the caller's head and tail filters. *pipeline is written only once
    // every stage is made.
    void CreateRtpStreamDestinationPipeline(
        const SubscriptionStreamIdentifier& identifier, const parsing::RtpSsrc& streamSsrc,
        const parsing::RtpSsrc& outgoingSsrc, const std::shared_ptr<sdp::SdpMedia>& localStreamMedia,
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia, const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const Filters& headFilters, const Filters& tailFilters, const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<Pipeline>* pipeline) const;

    std::shared_ptr<pipeline::IPayloadFilter2<Flow>> CreateRedConversionFilter(
        const std::unordered_set<sdp::SdpRtpPayloadType>& payloadTypes, sdp::SdpRtpPayloadType redPayloadType) const;

private:
    std::shared_ptr<logging::Logger> DeriveLogger(const std::shared_ptr<logging::Logger>& logger) const;
    // The pacing stage the local section asks for, or null.
    std::shared_ptr<pipeline::IPayloadFilter2<Flow>> CreateLeakyBucketFilter(
        const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<logging::Logger>& logger) const;

    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const RtpKeyDerivationCalculatorFactory> keyDerivationCalculatorFactory_;
    const std::shared_ptr<StatisticsManager> statisticsManager_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const statistics::PointFactory> pointFactory_;
    const std::shared_ptr<const fec::FecEncodingStrategyFactory> fecEncodingStrategyFactory_;
    const std::shared_ptr<const ByteCountStatisticUpdatingRtpStreamSourceFactory> byteCountFactory_;
    const std::shared_ptr<const FrameCountingFilterFactory> frameCountingFilterFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
