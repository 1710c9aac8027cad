#pragma once

#include "Media/Stream/Transcoder/AudioOptions.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <memory>
#include <vector>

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
class Sdp;
class SdpAttributeValueFactory;
class SdpBuilderFactory;
class SdpLineFactory;
class SsrcGenerator;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class IStream;
class IStreamOrigin;
class IStreamSubscription;
class StreamFactory;
}  // namespace webrtc
namespace disposable {
class IDisposableCollection;
}  // namespace disposable
namespace media {
class IMediaSource;
class PayloadPipelineParametersFactory;
class ProcessedStreamFactory;

namespace stream {
namespace transcoder {
// Makes the transcoders of audio streams: a new origin carrying the input's audio in opus, MP4A-LATM
// or PCM. The same protocol is relayed under the input's SSRC and description, delayed by the playout
// buffer when one is set; any other gets a new SSRC and description and a decoder, an encoder or
// both. Sender reports follow under the output SSRC. The origin keeps everything it needs; disposing
// it ends the conversion. Throws ProcessedStreamException.
class AudioFactory final {
public:
    // Decoded audio between the decoder and the encoder.
    static constexpr pipeline::MediaProtocol kDecodedMediaProtocol = pipeline::MediaProtocol::kPcm;

    AudioFactory(const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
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

    std::shared_ptr<webrtc::IStreamOrigin> ConvertStream(const std::shared_ptr<webrtc::IStream>& stream,
                                                         const AudioOptions& options) const;

    void VerifyInputs(const std::shared_ptr<webrtc::IStream>& stream, const AudioOptions& options) const;
    // One rtpmap line and one format, the output protocol's, in place of the section's.
    std::shared_ptr<protocol::sdp::Sdp> ChangeAudioMediaProtocol(const std::shared_ptr<protocol::sdp::Sdp>& sdp,
                                                                 pipeline::MediaProtocol outputMediaProtocol) const;
    void LogInfo(const std::shared_ptr<webrtc::IStream>& inputStream,
                 const std::shared_ptr<webrtc::IStreamOrigin>& outputStream, const AudioOptions& options,
                 const pipeline::PayloadIdentifier& outputIdentifier) const;
    void CreateSenderReportPipeline(const std::shared_ptr<webrtc::IStream>& inputStream,
                                    const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin,
                                    const pipeline::PayloadIdentifier& outputIdentifier,
                                    const AudioOptions& options) const;
    std::shared_ptr<webrtc::IStreamOrigin> CreateProcessor(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin, const AudioOptions& options) const;
    std::shared_ptr<IMediaSource> CreateDecoder(
        pipeline::MediaProtocol inputProtocol, const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<disposable::IDisposableCollection>& disposables) const;
    void CreateEncoder(const std::shared_ptr<IMediaSource>& source,
                       const std::shared_ptr<webrtc::IStreamOrigin>& outputOrigin,
                       const pipeline::PayloadIdentifier& outputIdentifier, pipeline::MediaProtocol outputMediaProtocol,
                       const AudioOptions& options, const pipeline::audio::Audio::SampleRate& clockRate,
                       pipeline::audio::AudioChannels channels) const;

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
