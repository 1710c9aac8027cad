#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadPipelineBuilder2.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Rtp/IRtpStreamSourceFactory.h"
#include "Rtp/IRtpStreamSourcePipelineParametersFactory.h"
#include "Rtp/RtpKeychainFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Builds the receive pipeline of one incoming RTP stream, in this order:
//   [SRTP] tag verification, decryption        -- nothing below sees an unauthenticated packet
//   sequence-number and time-stamp extension, media time from the RTP time stamp
//   header stripping, statistics, [control packet factory] jitter announcements
//   [parameters enable it] target transit delay, smart jitter buffer
//   new frames, duplicates dropped, order logging
//   [red and ulpfec in the stream's media] FEC transition logging; [red] RED stripping;
//   [the local media shares them] FEC decoder
//   [negotiated by the remote media] abs-send-time, playout-delay, ext-marker elements removed
//   [local media video] NACK detection
//   publication to the stream origin, then the caller's extra filters.
// The jitter announcements stand before the target calculator, which widens its target by them,
// and behind the statistics that measure the jitter at arrival. RED comes off before the FEC
// decoder, which protects the plain media packets, and extensions after it, which it covers too.
// Keeps no per-stream state; any thread.
class RtpStreamSourceFactory final : public IRtpStreamSourceFactory {
public:
    using StatisticsManager = RtpStatisticsManager<RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;

    // The pipelines announce jitter changes at most this often.
    static constexpr std::chrono::milliseconds kJitterUpdateNotificationInterval{500};

    // The collaborators of jitter announcements and the smart jitter buffer. Without a control packet
    // factory there are no announcements; a parameter set that enables the jitter buffer needs the
    // event handler, point and rolling-extremum factories (the series factory is optional).
    struct JitterCollaborators {
        std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory;
        std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory;
        std::shared_ptr<const statistics::PointFactory> pointFactory;
        std::shared_ptr<const math::RollingExtremumFactory> rollingExtremumFactory;
        std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory;
    };

    // The client's parameter sets, without jitter announcements.
    RtpStreamSourceFactory(std::shared_ptr<memory::BufferFactory> bufferFactory,
                           std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                           std::shared_ptr<const environment::ITimeProvider> timeProvider,
                           std::shared_ptr<const RtpKeychainFactory> keychainFactory,
                           std::shared_ptr<StatisticsManager> statisticsManager,
                           std::shared_ptr<logging::Logger> logger);
    RtpStreamSourceFactory(std::shared_ptr<memory::BufferFactory> bufferFactory,
                           std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                           std::shared_ptr<const environment::ITimeProvider> timeProvider,
                           std::shared_ptr<const RtpKeychainFactory> keychainFactory,
                           std::shared_ptr<StatisticsManager> statisticsManager,
                           std::shared_ptr<const IRtpStreamSourcePipelineParametersFactory> parametersFactory,
                           JitterCollaborators jitterCollaborators, std::shared_ptr<logging::Logger> logger);

    void CreateRtpStreamSourcePipeline(
        const StreamIdentifier& streamIdentifier, pipeline::MediaType mediaType,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<protocol::crypto::IDtlsContextRetriever>& dtlsContextRetriever,
        const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource,
        const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia, const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
        const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
        const std::vector<std::shared_ptr<pipeline::IPayloadFilter2<Flow>>>& payloadFilters,
        const std::shared_ptr<logging::Logger>& logger,
        std::shared_ptr<RtpMessageSourceAndSdps::PipelineType>* pipeline,
        std::shared_ptr<RtpKeychainSetter>* keychainSetter,
        std::unique_ptr<disposable::IDisposable>* registration) const override;

private:
    void AddSmartJitterBuffer(const IRtpStreamSourcePipelineParameters& parameters,
                              const std::shared_ptr<network::ITimerFactory>& timerFactory,
                              const std::shared_ptr<logging::Logger>& logger,
                              pipeline::PayloadPipelineBuilder2<Flow>* builder,
                              disposable::DisposableList* disposables) const;
    void AddHeaderExtensionRemoval(const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                                   const std::shared_ptr<logging::Logger>& logger,
                                   pipeline::PayloadPipelineBuilder2<Flow>* builder) const;

    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const RtpKeychainFactory> keychainFactory_;
    const std::shared_ptr<StatisticsManager> statisticsManager_;
    const std::shared_ptr<const IRtpStreamSourcePipelineParametersFactory> parametersFactory_;
    const JitterCollaborators jitterCollaborators_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
