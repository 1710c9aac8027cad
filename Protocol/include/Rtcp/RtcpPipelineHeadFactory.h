#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Time/INtpTimeStampConverter.h"
#include "Protocol/BitRate/BitRateControlsType.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Protocol/Rtcp/IRtcpDestinationOriginPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscription.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscriptionPipelineHeadInitialization.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderSsrc.h"
#include "Protocol/Rtcp/RtcpStatisticsManager.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsKeyLookup.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Protocol/Rtp/RtpSubscriptionStatisticsLookupKey.h"
#include "Protocol/Rtp/StreamIdentifier.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
class RtcpMessageBuilderFactory;
class RtcpPacketBuilderFactory;
}  // namespace parsing
class IBitRateControllerFactory;
class PipelinePayloadToRtcpMessageConverter;
class ReceiverReportGeneratorFactory;
class RtcpMessageGeneratorFactory;
class RtcpDestinationFactory;
class RtcpMessageToPipelinePayloadConverter;
class SenderReportResponderFactory;

// The RTCP send side of connections' legs for callers outside this module: the destination pipeline
// head of a receiving leg (receiver reports answering the sender's reports, feedback, a bit-rate
// controller per video SSRC) and of a sending leg (a pipeline, statistics and sender reports per
// media SSRC). Each head builds its pipelines once its initialization supplies the end pieces. The
// statistics managers are the process's: the RTP paths count in them and the reports are made from
// them. Immutable; any thread.
class RtcpPipelineHeadFactory {
public:
    using RtpOriginStatisticsManager =
        rtp::RtpStatisticsManager<rtp::RtpOriginStatisticsLookupKey, rtp::RtpOriginStatisticsLookupKeyHash>;
    using RtpSubscriptionStatisticsManager =
        rtp::RtpStatisticsManager<rtp::RtpSubscriptionStatisticsLookupKey, rtp::RtpSubscriptionStatisticsLookupKeyHash>;
    using RtcpOriginStatisticsManager =
        RtcpStatisticsManager<rtp::RtpOriginStatisticsLookupKey, rtp::RtpOriginStatisticsLookupKeyHash>;
    using RtcpSubscriptionStatisticsManager =
        RtcpStatisticsManager<rtp::RtpSubscriptionStatisticsLookupKey, rtp::RtpSubscriptionStatisticsLookupKeyHash>;

    struct Services {
        std::shared_ptr<memory::BufferFactory> bufferFactory;
        std::shared_ptr<environment::ITimeProvider> timeProvider;
        std::shared_ptr<threading::FutureFactory> futureFactory;
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
        std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory;
        std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier;
        std::shared_ptr<const statistics::PointFactory> pointFactory;
        // Names and registers the heads' statistics series.
        std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory;
        std::shared_ptr<RtpOriginStatisticsManager> rtpOriginStatistics;
        std::shared_ptr<RtpSubscriptionStatisticsManager> rtpSubscriptionStatistics;
        std::shared_ptr<RtcpOriginStatisticsManager> rtcpOriginStatistics;
        std::shared_ptr<RtcpSubscriptionStatisticsManager> rtcpSubscriptionStatistics;
        std::shared_ptr<logging::Logger> logger;
        // The context's bit-rate controllers; the factory makes its own when none is given.
        std::shared_ptr<const IBitRateControllerFactory> bitRateControllerFactory = nullptr;
    };

    // The products that every head shares, for the object factory's getters.
    struct SharedProducts {
        std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory;
        std::shared_ptr<const RtcpMessageGeneratorFactory> messageGeneratorFactory;
        std::shared_ptr<const ReceiverReportGeneratorFactory> receiverReportGeneratorFactory;
        std::shared_ptr<const SenderReportResponderFactory> senderReportResponderFactory;
        std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> messageToPipelinePayloadConverter;
        std::shared_ptr<const PipelinePayloadToRtcpMessageConverter> pipelinePayloadToMessageConverter;
        std::shared_ptr<const IBitRateControllerFactory> bitRateControllerFactory;
        // Builds the send pipelines of every head; each pipeline counts under its own leg's statistics.
        std::shared_ptr<const RtcpDestinationFactory> destinationFactory;
        std::shared_ptr<const parsing::RtcpPacketBuilderFactory> packetBuilderFactory;
    };

    // A head, kept alive by whoever holds it (wrapped in a disposable), with the future that
    // resolves once its pipelines exist and fails with "Unable to initialize pipeline".
    struct Head {
        std::shared_ptr<disposable::IWrappableInDisposable> head;
        std::shared_ptr<threading::ISharedFuture<void>> initialization;
    };

    virtual ~RtcpPipelineHeadFactory() = default;

    // Throws std::invalid_argument when a service is missing.
    static std::shared_ptr<const RtcpPipelineHeadFactory> Create(const Services& services);

    virtual Head CreateOriginPipelineHead(
        const rtp::StreamIdentifier& streamIdentifier, const parsing::RtcpSenderSsrc& senderSsrc,
        const std::shared_ptr<IRtcpDestinationOriginPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IRtcpDestinationOrigin>& origin, const std::shared_ptr<sdp::SdpMedia>& localMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const bitrate::BitRateControlsType& controls,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    virtual Head CreateSubscriptionPipelineHead(
        const rtp::SubscriptionStreamIdentifier& subscriptionIdentifier, const parsing::RtcpSenderSsrc& senderSsrc,
        const std::vector<sdp::SdpMediaSsrc>& mediaSsrcs,
        const std::shared_ptr<IRtcpDestinationSubscriptionPipelineHeadInitialization>& initialization,
        const std::shared_ptr<IRtcpDestinationSubscription>& destinationSubscription,
        const std::shared_ptr<IRtcpSourceSubscription>& sourceSubscription,
        const std::shared_ptr<sdp::SdpMedia>& localMedia, const std::shared_ptr<sdp::SdpMedia>& remoteMedia,
        const std::shared_ptr<const rtp::RtpStatisticsKeyLookup>& keyLookup,
        const std::shared_ptr<time::INtpTimeStampConverter>& ntpTimeStampConverter,
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger) const = 0;

    virtual const SharedProducts& GetSharedProducts() const = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
