#pragma once

#include "Media/Stream/Switching/SwitchingStreamData.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Sdp/Sdp.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace rtp {
namespace fec {
class FecMessageFactory;
class FecMessageReader;
class FecPayloadGenerator;
}  // namespace fec
namespace parsing {
class ExtendedPayloadBuilderFactory;
class RtpHeaderExtensionBuilderFactory;
class RtpHeaderReaderFactory;
}  // namespace parsing
}  // namespace rtp
namespace sdp {
class ISdpObjectFactory;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace protocol {
namespace rtp {
class RenumberingPayloadRewriter;
}  // namespace rtp
}  // namespace protocol
namespace webrtc {
class StreamFactory;
class ThreadDispatchedStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineParametersFactory;
class ProcessedStreamFactory;

namespace stream {
namespace switching {
namespace groups {
class GroupTimeStampCalculationStrategyFactory;
class IGroupSwitchSynchronizerFactory;
class SwitchingGroupInputStreamRegistry;
}  // namespace groups
// Turns the input data of a switching stream into its output stream origin. Hands out references to itself,
// so it is owned by a shared reference from creation.
class SwitchingStreamOriginFactory : public std::enable_shared_from_this<SwitchingStreamOriginFactory> {
public:
    SwitchingStreamOriginFactory(
        const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
        const std::shared_ptr<webrtc::StreamFactory>& streamFactory,
        const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
            singleRegistrationEventHandlerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<protocol::sdp::ISdpObjectFactory>& sdpObjectFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<media::PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
        const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
        const std::shared_ptr<environment::ITimeProvider>& /*secondTimeProvider*/,
        const std::shared_ptr<protocol::rtp::fec::FecMessageReader>& fecMessageReader,
        const std::shared_ptr<protocol::rtp::fec::FecMessageFactory>& fecMessageFactory,
        const std::shared_ptr<protocol::rtp::fec::FecPayloadGenerator>& fecPayloadGenerator,
        const std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory>& rtpHeaderReaderFactory,
        const std::shared_ptr<protocol::rtp::parsing::ExtendedPayloadBuilderFactory>& extendedPayloadBuilderFactory,
        const std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory>&
            rtpHeaderExtensionBuilderFactory,
        const std::shared_ptr<media::stream::switching::groups::GroupTimeStampCalculationStrategyFactory>&
            groupTimeStampCalculationStrategyFactory,
        const std::shared_ptr<media::stream::switching::groups::SwitchingGroupInputStreamRegistry>&
            switchingGroupInputStreamRegistry,
        const std::shared_ptr<media::stream::switching::groups::IGroupSwitchSynchronizerFactory>&
            groupSwitchSynchronizerFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : processedStreamFactory_(processedStreamFactory),
          streamFactory_(streamFactory),
          threadDispatchedStreamManager_(threadDispatchedStreamManager),
          eventHandlerFactory_(eventHandlerFactory),
          singleRegistrationEventHandlerFactory_(singleRegistrationEventHandlerFactory),
          disposableFactory_(disposableFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          timeProvider_(timeProvider),
          sdpObjectFactory_(sdpObjectFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          ssrcGenerator_(ssrcGenerator),
          fecMessageReader_(fecMessageReader),
          fecMessageFactory_(fecMessageFactory),
          fecPayloadGenerator_(fecPayloadGenerator),
          rtpHeaderReaderFactory_(rtpHeaderReaderFactory),
          extendedPayloadBuilderFactory_(extendedPayloadBuilderFactory),
          rtpHeaderExtensionBuilderFactory_(rtpHeaderExtensionBuilderFactory),
          groupTimeStampCalculationStrategyFactory_(groupTimeStampCalculationStrategyFactory),
          switchingGroupInputStreamRegistry_(switchingGroupInputStreamRegistry),
          groupSwitchSynchronizerFactory_(groupSwitchSynchronizerFactory),
          logger_(logger),
          rewriter_(CreateRewriter(bufferFactory)) {}
    ~SwitchingStreamOriginFactory();

    // The output stream origin of the data: a new SSRC, every input through a processed copy of its
    // own, one adaptive bit-rate strategy over the layers of one group. Throws ProcessedStreamException
    // for invalid data. Does not change the data.
    std::shared_ptr<webrtc::IStreamOrigin> ConvertStream(const SwitchingStreamData& data) const;

    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<webrtc::StreamFactory>& GetStreamFactory() const { return streamFactory_; }
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& GetThreadDispatchedStreamManager() const {
        return threadDispatchedStreamManager_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory>&
    GetSingleRegistrationEventHandlerFactory() const {
        return singleRegistrationEventHandlerFactory_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<protocol::sdp::ISdpObjectFactory>& GetSdpObjectFactory() const { return sdpObjectFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<protocol::rtp::fec::FecMessageReader>& GetFecMessageReader() const {
        return fecMessageReader_;
    }
    const std::shared_ptr<protocol::rtp::fec::FecMessageFactory>& GetFecMessageFactory() const {
        return fecMessageFactory_;
    }
    const std::shared_ptr<protocol::rtp::fec::FecPayloadGenerator>& GetFecPayloadGenerator() const {
        return fecPayloadGenerator_;
    }
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory>& GetRtpHeaderReaderFactory() const {
        return rtpHeaderReaderFactory_;
    }
    const std::shared_ptr<protocol::rtp::parsing::ExtendedPayloadBuilderFactory>& GetExtendedPayloadBuilderFactory()
        const {
        return extendedPayloadBuilderFactory_;
    }
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory>&
    GetRtpHeaderExtensionBuilderFactory() const {
        return rtpHeaderExtensionBuilderFactory_;
    }
    const std::shared_ptr<media::stream::switching::groups::GroupTimeStampCalculationStrategyFactory>&
    GetGroupTimeStampCalculationStrategyFactory() const {
        return groupTimeStampCalculationStrategyFactory_;
    }
    const std::shared_ptr<media::stream::switching::groups::SwitchingGroupInputStreamRegistry>&
    GetSwitchingGroupInputStreamRegistry() const {
        return switchingGroupInputStreamRegistry_;
    }
    const std::shared_ptr<media::stream::switching::groups::IGroupSwitchSynchronizerFactory>&
    GetGroupSwitchSynchronizerFactory() const {
        return groupSwitchSynchronizerFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    using Filter = std::shared_ptr<pipeline::IPayloadFilter2<pipeline::SharedPayloadFlow>>;

    static std::shared_ptr<const protocol::rtp::RenumberingPayloadRewriter> CreateRewriter(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory);
    void VerifyInputSdp(const std::shared_ptr<const protocol::sdp::Sdp>& sdp) const;
    // The listener that feeds one input's RTP payloads through its pipeline into the processed origin.
    webrtc::StreamListener<std::shared_ptr<pipeline::Payload>> CreateProcessor(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<webrtc::IStreamOrigin>& processedOrigin, const StreamInfo& info) const;
    Filter CreateDropFilter() const;

    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<webrtc::StreamFactory> streamFactory_;
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<protocol::sdp::ISdpObjectFactory> sdpObjectFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<protocol::rtp::fec::FecMessageReader> fecMessageReader_;
    const std::shared_ptr<protocol::rtp::fec::FecMessageFactory> fecMessageFactory_;
    const std::shared_ptr<protocol::rtp::fec::FecPayloadGenerator> fecPayloadGenerator_;
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory> rtpHeaderReaderFactory_;
    const std::shared_ptr<protocol::rtp::parsing::ExtendedPayloadBuilderFactory> extendedPayloadBuilderFactory_;
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory> rtpHeaderExtensionBuilderFactory_;
    const std::shared_ptr<media::stream::switching::groups::GroupTimeStampCalculationStrategyFactory>
        groupTimeStampCalculationStrategyFactory_;
    const std::shared_ptr<media::stream::switching::groups::SwitchingGroupInputStreamRegistry>
        switchingGroupInputStreamRegistry_;
    const std::shared_ptr<media::stream::switching::groups::IGroupSwitchSynchronizerFactory>
        groupSwitchSynchronizerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // The "ori-seq" and FEC header rewrites of the strategies, over the buffer factory.
    const std::shared_ptr<const protocol::rtp::RenumberingPayloadRewriter> rewriter_;
};

}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
