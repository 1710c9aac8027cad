#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaType.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Rtp/StreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Rtp/RtpMessageSourceAndSdps.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {

// Builds the receive pipeline of one source, with the keychain setter of its SRTP stages.
class IRtpStreamSourceFactory {
public:
    using Flow = const std::shared_ptr<pipeline::Payload>&;

    virtual ~IRtpStreamSourceFactory() = default;

    // The registration, when not null, lasts as long as the pipeline's statistics and series are kept.
    virtual void CreateRtpStreamSourcePipeline(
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
        std::unique_ptr<disposable::IDisposable>* registration) const = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
