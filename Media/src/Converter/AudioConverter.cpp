/*
 * Wires up the conversion of an RTP audio stream from one protocol to another. Incoming RTP goes
 * through the adapter to the decode device, whose filters feed the source of the audio pipeline;
 * the pipeline's output goes through the encode sink to the encode device, which packs it as RTP
 * and passes it to the caller's sink filter. The audio pipeline itself is only configured here:
 * the caller must still build it from the same builder, and can add to its setup before that.
 */
#include "Media/Converter/AudioConverter.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/DisposableWrapper.h"
#include "Common/System/Checks.h"
#include "Media/Audio/IAudioPipelineBuilder.h"
#include "Media/Converter/RtpRenderDeviceFromAudioFactory.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/RenderDeviceSinkFilter.h"
#include "Media/RenderDeviceState.h"
#include "Media/RtpRenderDeviceAdapter.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/PayloadPipelineFactory2.h"
#include "Pipeline/SingleMediaProtocolAssertingFilter.h"
#include "Protocol/Rtp/RtpEncoderFilter.h"

#include <unordered_set>

namespace tavrin {
namespace media {
namespace converter {

namespace {

constexpr uint64_t kOpusFecRedundancyPercentage = 10;

template <typename T>
std::unique_ptr<disposable::IDisposable> Owning(const std::shared_ptr<T>& object) {
    // Turns shared ownership into the unique disposable that the list takes.
    return std::make_unique<disposable::DisposableWrapper<>>(object);
}

}  // namespace

// Returns the disposables that the caller must keep, and hands out the two entry points through
// the last parameters: the adapter for incoming RTP messages, and the decode device for payloads
// that don't arrive as RTP, such as control payloads.
std::unique_ptr<disposable::IDisposable> AudioConverter::InitializePipeline(
    const pipeline::MediaProtocol& inputProtocol, const protocol::sdp::SdpRtpPayloadType& inputPayloadType,
    const pipeline::MediaProtocol& outputProtocol, const protocol::sdp::SdpRtpPayloadType& outputPayloadType,
    const pipeline::PayloadIdentifier& payloadIdentifier, const boost::optional<system::BitsPerSecond>& maximumBitRate,
    uint64_t clockRate, const std::shared_ptr<PayloadPipelineParameters>& parameters,
    const std::shared_ptr<pipeline::ISharedPayloadFilter>& sinkFilter, audio::IAudioPipelineBuilder& builder,
    std::shared_ptr<RtpRenderDeviceAdapter>* rtpRenderDevice, std::shared_ptr<IRenderDevice>* decodeSide) const {
    TAVRIN_CHECK_AT_LEVEL(inputProtocol != outputProtocol, logging::LogLevel::Warn,
                          "Attempt to convert a stream subscription that does not need to be converted");

    // Decode side: the input's payloads, of one protocol, become the media source of the audio pipeline.
    const auto sourceAdapter =
        std::make_shared<MediaSourceRenderDeviceAdapter>(std::make_shared<RenderDeviceState>(eventHandlerFactory_));
    const auto decodeBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Placed ahead of the sink so that payloads meet the single-protocol assertion before they
    // reach the audio source.
    decodeBuilder->AddFilter(std::make_shared<pipeline::SingleMediaProtocolAssertingFilter>());
    decodeBuilder->AddFilter(std::make_shared<RenderDeviceSinkFilter>(sourceAdapter));
    const auto decodeDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), decodeBuilder->BuildPayloadPipeline(), logger_);

    // Encode side: the converted payloads leave as RTP of the output payload type through the sink filter.
    const auto encodeBuilder = payloadPipelineFactory_->CreatePayloadPipelineBuilder();
    // Filters run in the order they are added, so the encoder has to come before the sink filter,
    // which expects finished RTP.
    encodeBuilder->AddFilter(
        std::make_shared<protocol::rtp::RtpEncoderFilter>(static_cast<uint8_t>(outputPayloadType), payloadFactory_));
    encodeBuilder->AddFilter(sinkFilter);
    const auto encodeDevice = payloadPipelineRenderDeviceFactory_->CreatePayloadPipelineRenderDevice(
        std::make_shared<RenderDeviceState>(eventHandlerFactory_), encodeBuilder->BuildPayloadPipeline(), logger_);
    // Lets the audio pipeline, which ends in a filter, deliver into a render device.
    const auto encodeSink = std::make_shared<RenderDeviceSinkFilter>(encodeDevice);

    // Without a maximum the builder keeps its own bit rate setting.
    if (maximumBitRate) {
        builder.WithDesiredBitRateInBitsPerSecond(*maximumBitRate);
    }
    builder.WithAudioChannels(pipeline::audio::AudioChannels::kMono);
    // The clock rate is used directly as the sample rate in hertz, so 48000 asks for 48 kHz audio.
    builder.WithAudioSampleRate(pipeline::audio::Audio::Hertz(clockRate));
    builder.WithInputMediaProtocol(inputProtocol);
    builder.WithOutputMediaProtocols(std::unordered_set<pipeline::MediaProtocol>{outputProtocol});
    builder.WithMediaSsrc(payloadIdentifier);
    builder.WithParameters(parameters);
    builder.WithSource(sourceAdapter);
    builder.WithSink(encodeSink);
    // Redundancy for forward error correction is requested for Opus output only; with other
    // protocols the builder's setting stays as it is.
    if (outputProtocol == pipeline::MediaProtocol::kOpus) {
        builder.WithAudioFecRedundancyPercentage(kOpusFecRedundancyPercentage);
    }

    const auto adapter = RtpRenderDeviceFromAudioFactory(payloadFactory_, bufferFactory_, logger_)
                             .CreateRtpRenderDevice(inputPayloadType, inputProtocol, decodeDevice);

    auto list = std::make_unique<disposable::DisposableList>();
    // The list shares ownership of the adapter, which matters because
    // AudioStreamConversionStrategy keeps just a weak pointer to it in its message handler.
    list->AddDisposable(Owning(adapter));
    list->AddDisposable(Owning(encodeDevice));
    *rtpRenderDevice = adapter;
    *decodeSide = decodeDevice;
    return list;
}

}  // namespace converter
}  // namespace media
}  // namespace tavrin
