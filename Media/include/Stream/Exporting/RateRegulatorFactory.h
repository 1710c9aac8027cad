#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Media/Stream/Exporting/IRateRegulator.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;

namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace protocol {
namespace sdp {
class SdpAdjuster;
class SdpBuilderFactory;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class IStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineParametersFactory;
class ProcessedStreamFactory;

namespace stream {
namespace exporting {
// Makes rate regulators; logs under a logger of its own named after its stage.
class RateRegulatorFactory final
    : public generic::IFactory<IRateRegulator,
                               meta::TypeList<const protocol::rtp::StreamIdentifier&, const IRateRegulator::Options&>> {
public:
    using CreationArguments = meta::TypeList<const protocol::rtp::StreamIdentifier&, const IRateRegulator::Options&>;
    using Interface = generic::IFactory<IRateRegulator, CreationArguments>;

    RateRegulatorFactory(
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
        const std::shared_ptr<media::PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
        const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<protocol::sdp::SdpAdjuster>& sdpAdjuster,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory)
        : disposableFactory_(disposableFactory),
          processedStreamFactory_(processedStreamFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          ssrcGenerator_(ssrcGenerator),
          streamManager_(streamManager),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          sdpBuilderFactory_(sdpBuilderFactory),
          producerConsumerThreadFilterBuilderFactory_(producerConsumerThreadFilterBuilderFactory),
          sdpAdjuster_(sdpAdjuster),
          timeProvider_(timeProvider),
          observableFactory_(observableFactory),
          logger_(std::make_shared<logging::Logger>("RateRegulator", boost::none, false)) {}

    // Throws ProcessedStreamException on invalid options or an unknown input, TavrinException when the
    // output description cannot be built; nothing is registered then.
    std::shared_ptr<IRateRegulator> Create(const protocol::rtp::StreamIdentifier& input,
                                           const IRateRegulator::Options& options) const override;

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& GetSdpBuilderFactory() const { return sdpBuilderFactory_; }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpAdjuster>& GetSdpAdjuster() const { return sdpAdjuster_; }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<protocol::sdp::SdpAdjuster> sdpAdjuster_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
