#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/Converter/IStreamConversionStrategy.h"
#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace protocol {
namespace sdp {
class SdpStringReaderWriter;
}  // namespace sdp
}  // namespace protocol
namespace webrtc {
class IStreamManager;
class StreamAdapterFactory;
}  // namespace webrtc
namespace media {
class PayloadPipelineObserverFactory;
class PayloadPipelineParametersFactory;
namespace audio {
class IAudioPipelineBuilder;
}  // namespace audio
namespace converter {
class AudioConverter;
class SenderReportPipelineFactory;

// Decodes the RTP payloads of an in-process audio stream and re-encodes them, mono at the clock rate, into a
// new RTP stream of the output protocol and payload type, with its own description and sender reports. The
// strategy keeps nothing between conversions; what a conversion builds is owned by the subscription it
// returns (see Convert).
class AudioStreamConversionStrategy final : public IStreamConversionStrategy {
public:
    using AudioPipelineBuilderFactory = generic::IFactory<audio::IAudioPipelineBuilder, meta::TypeList<>>;

    AudioStreamConversionStrategy(
        const pipeline::MediaProtocol& outputProtocol, const protocol::sdp::SdpRtpPayloadType& outputPayloadType,
        uint64_t clockRate, const std::shared_ptr<AudioConverter>& audioConverter,
        const std::shared_ptr<webrtc::IStreamManager>& streamManager,
        const std::shared_ptr<const webrtc::StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<const protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<SenderReportPipelineFactory>& senderReportPipelineFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<AudioPipelineBuilderFactory>& audioPipelineBuilderFactory,
        const std::shared_ptr<PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
        const std::shared_ptr<PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // True when a payload type of the stream's one media section carries a protocol other than the output's.
    // Throws TavrinException when the stream has not exactly one media section or the section no payload type.
    bool NeedsConversion(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const override;

    // The subscription to the converted stream; it owns the new origin, the decoding and encoding pipelines and
    // the handler on the input, so releasing it ends the conversion. The sender reports live with the first
    // media section. The input itself comes back when it needs no conversion, or when the input or the new
    // stream does not describe a protocol and a payload type.
    std::shared_ptr<webrtc::IStreamSubscription> Convert(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<protocol::sdp::SdpMedia>& firstMedia,
        const std::shared_ptr<protocol::sdp::SdpMedia>& secondMedia,
        const std::shared_ptr<logging::Logger>& logger) override;

    const pipeline::MediaProtocol& GetOutputProtocol() const { return outputProtocol_; }
    const protocol::sdp::SdpRtpPayloadType& GetOutputPayloadType() const { return outputPayloadType_; }
    uint64_t GetClockRate() const { return clockRate_; }

private:
    const pipeline::MediaProtocol outputProtocol_;
    const protocol::sdp::SdpRtpPayloadType outputPayloadType_;
    const uint64_t clockRate_;
    const std::shared_ptr<AudioConverter> audioConverter_;
    const std::shared_ptr<webrtc::IStreamManager> streamManager_;
    const std::shared_ptr<const webrtc::StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<SenderReportPipelineFactory> senderReportPipelineFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<AudioPipelineBuilderFactory> audioPipelineBuilderFactory_;
    const std::shared_ptr<PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<PayloadPipelineObserverFactory> payloadPipelineObserverFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
