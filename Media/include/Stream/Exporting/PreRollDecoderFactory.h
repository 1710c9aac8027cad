#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Meta/TypeList.h"
#include "Media/Stream/Exporting/IPreRollDecoder.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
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
class ProcessedStreamFactory;

namespace video {
class CodecFiltersFactory;
}  // namespace video
namespace stream {
class ProcessedStreamSdpMediaBuilder;

namespace exporting {
// Makes pre-roll decoders; logs under a logger of its own named after its stage.
class PreRollDecoderFactory final
    : public generic::IFactory<
          IPreRollDecoder, meta::TypeList<const protocol::rtp::StreamIdentifier&, const IPreRollDecoder::Options&>> {
public:
    using CreationArguments = meta::TypeList<const protocol::rtp::StreamIdentifier&, const IPreRollDecoder::Options&>;
    using Interface = generic::IFactory<IPreRollDecoder, CreationArguments>;

    PreRollDecoderFactory(
        const std::shared_ptr<protocol::sdp::SsrcGenerator>& ssrcGenerator,
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<media::ProcessedStreamFactory>& processedStreamFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& sdpBuilderFactory,
        const std::shared_ptr<protocol::sdp::SdpAdjuster>& sdpAdjuster,
        const std::shared_ptr<media::video::CodecFiltersFactory>& codecFiltersFactory,
        const std::shared_ptr<generic::IFactory<media::stream::ProcessedStreamSdpMediaBuilder, meta::TypeList<>>>&
            processedStreamSdpMediaBuilderFactory)
        : ssrcGenerator_(ssrcGenerator),
          streamManager_(streamManager),
          bufferFactory_(bufferFactory),
          disposableFactory_(disposableFactory),
          processedStreamFactory_(processedStreamFactory),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          sdpBuilderFactory_(sdpBuilderFactory),
          sdpAdjuster_(sdpAdjuster),
          codecFiltersFactory_(codecFiltersFactory),
          processedStreamSdpMediaBuilderFactory_(processedStreamSdpMediaBuilderFactory),
          logger_(std::make_shared<logging::Logger>("PreRollDecoder", boost::none, false)) {}

    // The protocol of decoded frames.
    static constexpr pipeline::MediaProtocol kPreDecodedMediaProtocol = pipeline::MediaProtocol::kNv12;

    // Throws ProcessedStreamException on an input protocol other than VP8, VP9 and H264, an unknown
    // input or no payload type for the input protocol; nothing is registered then.
    std::shared_ptr<IPreRollDecoder> Create(const protocol::rtp::StreamIdentifier& input,
                                            const IPreRollDecoder::Options& options) const override;

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    const std::shared_ptr<protocol::sdp::SsrcGenerator>& GetSsrcGenerator() const { return ssrcGenerator_; }
    const std::shared_ptr<webrtc::IStreamManager>& GetStreamManager() const { return streamManager_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<media::ProcessedStreamFactory>& GetProcessedStreamFactory() const {
        return processedStreamFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& GetSdpBuilderFactory() const { return sdpBuilderFactory_; }
    const std::shared_ptr<protocol::sdp::SdpAdjuster>& GetSdpAdjuster() const { return sdpAdjuster_; }
    const std::shared_ptr<media::video::CodecFiltersFactory>& GetCodecFiltersFactory() const {
        return codecFiltersFactory_;
    }
    const std::shared_ptr<generic::IFactory<media::stream::ProcessedStreamSdpMediaBuilder, meta::TypeList<>>>&
    GetProcessedStreamSdpMediaBuilderFactory() const {
        return processedStreamSdpMediaBuilderFactory_;
    }

private:
    const std::shared_ptr<protocol::sdp::SsrcGenerator> ssrcGenerator_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<media::ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<protocol::sdp::SdpBuilderFactory> sdpBuilderFactory_;
    const std::shared_ptr<protocol::sdp::SdpAdjuster> sdpAdjuster_;
    const std::shared_ptr<media::video::CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<generic::IFactory<media::stream::ProcessedStreamSdpMediaBuilder, meta::TypeList<>>>
        processedStreamSdpMediaBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
