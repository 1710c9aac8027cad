#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Rtp/RtpOriginStatisticsLookupKey.h"
#include "Protocol/Rtp/RtpStatisticsManager.h"
#include "Rtp/IRtpStreamSourceFactory.h"
#include "Rtp/RtpKeychainFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Builds the receive pipeline of one incoming RTP stream, in this order:
//   [SRTP] tag verification, decryption        -- nothing below sees an unauthenticated packet
//   sequence-number and time-stamp extension, media time from the RTP time stamp
//   header stripping, statistics
//   [red and ulpfec in the stream's and the local media] FEC transition logging, FEC decoder
//   [local media video] NACK detection
//   publication to the stream origin, then the caller's extra filters.
// Keeps no per-stream state; any thread.
class RtpStreamSourceFactory final : public IRtpStreamSourceFactory {
public:
    using StatisticsManager = RtpStatisticsManager<RtpOriginStatisticsLookupKey, RtpOriginStatisticsLookupKeyHash>;

    RtpStreamSourceFactory(std::shared_ptr<memory::BufferFactory> bufferFactory,
                           std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                           std::shared_ptr<const environment::ITimeProvider> timeProvider,
                           std::shared_ptr<const RtpKeychainFactory> keychainFactory,
                           std::shared_ptr<StatisticsManager> statisticsManager,
                           std::shared_ptr<logging::Logger> logger);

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
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const RtpKeychainFactory> keychainFactory_;
    const std::shared_ptr<StatisticsManager> statisticsManager_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
