#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace protocol {
namespace sdp {
class SdpAttributeValueFactory;
class SdpBuilderFactory;
class SdpLineFactory;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class StreamFactory;
}  // namespace webrtc
namespace media {
class PayloadPipelineParametersFactory;
class ProcessedStreamFactory;

namespace stream {
namespace transcoder {
// Makes the transcoders of video streams.
class VideoFactory final {
public:
    VideoFactory(const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
                 const std::shared_ptr<webrtc::StreamFactory>& streamFactory,
                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                 const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                     payloadPipelineFactory,
                 const std::shared_ptr<media::PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
                 const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
                 const std::shared_ptr<protocol::sdp::SdpAttributeValueFactory>& sdpAttributeValueFactory,
                 const std::shared_ptr<protocol::sdp::SdpLineFactory>& sdpLineFactory,
                 const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
                 const std::shared_ptr<logging::Logger>& logger)
        : processedStreamFactory_(processedStreamFactory),
          streamFactory_(streamFactory),
          disposableFactory_(disposableFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineParametersFactory_(payloadPipelineParametersFactory),
          sdpBuilderFactory_(sdpBuilderFactory),
          sdpAttributeValueFactory_(sdpAttributeValueFactory),
          sdpLineFactory_(sdpLineFactory),
          ssrcGenerator_(ssrcGenerator),
          logger_(logger) {}

    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<webrtc::StreamFactory>& GetStreamFactory() const { return streamFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& GetSdpBuilderFactory() const { return sdpBuilderFactory_; }
    const std::shared_ptr<protocol::sdp::SdpAttributeValueFactory>& GetSdpAttributeValueFactory() const {
        return sdpAttributeValueFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpLineFactory>& GetSdpLineFactory() const { return sdpLineFactory_; }
    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<webrtc::StreamFactory> streamFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<protocol::sdp::SdpAttributeValueFactory> sdpAttributeValueFactory_;
    const std::shared_ptr<protocol::sdp::SdpLineFactory> sdpLineFactory_;
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
