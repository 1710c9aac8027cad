#pragma once

#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Protocol/Rtp/Fec/FecOptions.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class IDisposableCollection;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
template <typename T, typename E>
class IObservable;
}  // namespace observable
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
template <typename T>
class PayloadPipelineBuilder2;
template <typename T>
class PayloadPipelineFactory2;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace protocol {
namespace rtcp {
class BitRateLimitationMonitorFactory;
class IBitRateControllerFactory;
}  // namespace rtcp
namespace rtp {
namespace fec {
class FecEncodingStrategyFactory;
}  // namespace fec
namespace parsing {
class RtpHeaderExtensionBuilderFactory;
class RtpHeaderReaderFactory;
class RtpHeaderWriterFactory;
}  // namespace parsing
}  // namespace rtp
namespace sdp {
class Sdp;
class SdpStringReaderWriter;
}  // namespace sdp
}  // namespace protocol
namespace threading {
class IDispatcherFactory;
class ThreadFactory;
class ThreadsafeDispatcher;
}  // namespace threading
namespace webrtc {
class IStream;
class IStreamOrigin;
class IStreamSubscription;
class StreamAdapterFactory;
class StreamFactory;
class ThreadDispatchedStreamManager;
}  // namespace webrtc
namespace media {
class PayloadPipelineObserverFactory;
class PayloadPipelineParametersFactory;
class PayloadPipelineRenderDeviceFactory;
namespace audio {
class OpusUtilities;
}  // namespace audio
namespace video {
class CodecFiltersFactory;
struct DecoderOptions;
}  // namespace video

class IMediaSource;
class IRenderDevice;

// The toolbox from which derived streams (transcoded, switched, composed, exported, demultiplexed) are built.
// It owns the dispatcher on which multi-bit-rate stream pipelines run. Made under shared ownership, it hands out
// shared references to itself.
class ProcessedStreamFactory final : public std::enable_shared_from_this<ProcessedStreamFactory> {
public:
    using Filter = std::shared_ptr<pipeline::IPayloadFilter2<pipeline::SharedPayloadFlow>>;
    using Filters = std::vector<Filter>;
    using PayloadTypeMap = std::unordered_map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>;

    ProcessedStreamFactory(
        const std::shared_ptr<webrtc::StreamFactory>& streamFactory,
        const std::shared_ptr<webrtc::StreamAdapterFactory>& streamAdapterFactory,
        const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& threadDispatchedStreamManager,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& sdpStringReaderWriter,
        const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& bitRateControllerFactory,
        const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& bitRateLimitationMonitorFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<video::CodecFiltersFactory>& codecFiltersFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<PayloadPipelineParametersFactory>& payloadPipelineParametersFactory,
        const std::shared_ptr<PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<threading::ThreadFactory>& threadFactory,
        const std::shared_ptr<protocol::rtp::fec::FecEncodingStrategyFactory>& fecEncodingStrategyFactory,
        const std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory>& rtpHeaderReaderFactory,
        const std::shared_ptr<protocol::rtp::parsing::RtpHeaderWriterFactory>& rtpHeaderWriterFactory,
        const std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory>&
            rtpHeaderExtensionBuilderFactory,
        const std::shared_ptr<logging::Logger>& logger);

    const std::shared_ptr<webrtc::StreamFactory>& GetStreamFactory() const { return streamFactory_; }
    const std::shared_ptr<webrtc::StreamAdapterFactory>& GetStreamAdapterFactory() const {
        return streamAdapterFactory_;
    }
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const { return dispatcherFactory_; }
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager>& GetThreadDispatchedStreamManager() const {
        return threadDispatchedStreamManager_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter>& GetSdpStringReaderWriter() const {
        return sdpStringReaderWriter_;
    }
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory>& GetBitRateControllerFactory() const {
        return bitRateControllerFactory_;
    }
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory>& GetBitRateLimitationMonitorFactory() const {
        return bitRateLimitationMonitorFactory_;
    }
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }
    const std::shared_ptr<video::CodecFiltersFactory>& GetCodecFiltersFactory() const { return codecFiltersFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<PayloadPipelineParametersFactory>& GetPayloadPipelineParametersFactory() const {
        return payloadPipelineParametersFactory_;
    }
    const std::shared_ptr<PayloadPipelineObserverFactory>& GetPayloadPipelineObserverFactory() const {
        return payloadPipelineObserverFactory_;
    }
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
    GetProducerConsumerThreadFilterBuilderFactory() const {
        return producerConsumerThreadFilterBuilderFactory_;
    }
    const std::shared_ptr<threading::ThreadFactory>& GetThreadFactory() const { return threadFactory_; }
    const std::shared_ptr<protocol::rtp::fec::FecEncodingStrategyFactory>& GetFecEncodingStrategyFactory() const {
        return fecEncodingStrategyFactory_;
    }
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory>& GetRtpHeaderReaderFactory() const {
        return rtpHeaderReaderFactory_;
    }
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderWriterFactory>& GetRtpHeaderWriterFactory() const {
        return rtpHeaderWriterFactory_;
    }
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory>&
    GetRtpHeaderExtensionBuilderFactory() const {
        return rtpHeaderExtensionBuilderFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::shared_ptr<threading::ThreadsafeDispatcher>& GetMultiBitRateStreamPipelineDispatcher() const {
        return multiBitRateStreamPipelineDispatcher_;
    }
    // Shared by the Opus filters this factory makes.
    const std::shared_ptr<audio::OpusUtilities>& GetOpusUtilities() const { return opusUtilities_; }

    // A subscription to the origin that the origin keeps until it disposes its disposables.
    std::shared_ptr<webrtc::IStreamSubscription> CreateBoundStreamSubscription(
        const std::shared_ptr<webrtc::IStreamOrigin>& origin) const;
    // One RTP decoder filter for the media type and mapping. The typed forms keep only the formats of
    // the media type's compressed and uncompressed families.
    Filters CreateRtpDecoderFilters(pipeline::MediaType mediaType, const PayloadTypeMap& mapping) const;
    Filters CreateVideoRtpDecoderFilters(const PayloadTypeMap& mapping) const;
    Filters CreateAudioRtpDecoderFilters(const PayloadTypeMap& mapping) const;
    // PCM to AAC or Opus, and Opus or AAC to PCM; empty (with a warning) for any other pair.
    Filters CreateAudioEncoderFilters(pipeline::MediaProtocol input, pipeline::MediaProtocol output,
                                      const pipeline::audio::Audio::SampleRate& sampleRate,
                                      pipeline::audio::AudioChannels channels) const;
    Filters CreateAudioDecoderFilters(pipeline::MediaProtocol input, pipeline::MediaProtocol output) const;
    // Hand payloads to a consumer thread of their own: in order of time stamp, held for the durations
    // the observable gives, or as they come. Bounded to 5 s (0.5 s) of payloads unless unbounded.
    Filter CreateOrderingFilter(
        const std::shared_ptr<observable::IObservable<std::chrono::microseconds, std::exception>>& holdDurations,
        bool unboundedBuffer) const;
    Filter CreateDedicatedThreadFilter(const std::string& tag, bool unboundedBuffer) const;
    // Logs the payloads per second of the media type each second, under the tags.
    Filter CreatePayloadsPerSecondMonitoringFilter(pipeline::MediaType mediaType,
                                                   const std::vector<std::string>& tags) const;
    // A media source fed with the subscription's RTP payloads through the builder's filters (none for
    // CreateMediaSource). The collection keeps the source and its handler until it is disposed.
    std::shared_ptr<IMediaSource> CreatePipelineMediaSource(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<disposable::IDisposableCollection>& disposables,
        const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder) const;
    std::shared_ptr<IMediaSource> CreateMediaSource(
        const std::shared_ptr<webrtc::IStreamSubscription>& subscription,
        const std::shared_ptr<disposable::IDisposableCollection>& disposables) const;
    // Decodes video into the output protocol with a decoder made for each input protocol met; a
    // protocol that cannot be decoded gets none.
    Filter CreateDynamicVideoDecoderFilter(pipeline::MediaProtocol outputProtocol,
                                           const video::DecoderOptions& decoderOptions) const;
    // RTP time stamps from media time stamps, at the protocol's clock rate or the default one.
    Filter CreateRtpTimeStampFromTimeStampFilter(
        uint32_t clockRate, const std::unordered_map<pipeline::MediaProtocol, uint32_t>& clockRates) const;
    // Media payloads into RTP payloads of the payload type.
    Filter CreateRtpEncoderFilter(const protocol::sdp::SdpRtpPayloadType& payloadType) const;
    // Holds payloads back by the duration (milliseconds), at most 1000 at a time.
    Filter CreatePlayoutBufferFilter(int64_t bufferDurationInMilliseconds) const;
    // Publishes every media payload it receives into the origin; control payloads too when asked, as
    // stages that chain by stream need (end of stream, time-base marks). Streams that leave for peers
    // keep them back.
    Filter CreateStreamSinkFilter(const std::shared_ptr<webrtc::IStreamOrigin>& origin,
                                  bool publishControlPayloads = false) const;
    // Prepares the encoded video of the origin for RTP and protects it with RED and ULPFEC, with the
    // options' values or 0.2, 10, 2, 116 and 117. Empty (with a warning) when the origin's first
    // section has no encoded video format.
    Filters CreateFecEncoderFilters(const protocol::rtp::fec::FecOptions& options,
                                    const std::shared_ptr<webrtc::IStreamOrigin>& origin) const;
    // Mute changes and key-frame requests of the origin become control payloads rendered into the
    // device, for as long as the origin keeps its disposables.
    void CreateStreamControlPayloadAdapter(const std::shared_ptr<IRenderDevice>& renderDevice,
                                           const std::shared_ptr<webrtc::IStreamOrigin>& origin) const;
    // A render device whose payloads run through the builder's filters into the origin; the origin
    // keeps it until it disposes its disposables. The source forms attach the source to it.
    std::shared_ptr<IRenderDevice> AttachPipelineToStream(
        const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
        const std::shared_ptr<webrtc::IStreamOrigin>& origin) const;
    std::shared_ptr<IRenderDevice> AttachMediaSourceAndPipelineToStream(
        const std::shared_ptr<IMediaSource>& source,
        const std::shared_ptr<pipeline::PayloadPipelineBuilder2<pipeline::SharedPayloadFlow>>& builder,
        const std::shared_ptr<webrtc::IStreamOrigin>& origin) const;
    void AttachMediaSourceToStream(const std::shared_ptr<IMediaSource>& source,
                                   const std::shared_ptr<webrtc::IStreamOrigin>& origin) const;
    // Key-frame requests on the subscription, for its stream's SSRC, at each "RequiresKeyFrame".
    Filter CreatePayloadControlKeyFrameFilter(const std::shared_ptr<webrtc::IStreamSubscription>& subscription) const;
    // A "RequestKeyFrame" control payload ahead of a video payload at most once per period.
    Filter CreateRequestKeyFrameGeneratorFilter(const std::chrono::microseconds& period) const;

    // The multi-bit-rate controller of the origin's stream, between the lowest (at least 50 kbit/s)
    // and the highest bit rate of the range, working on the dispatcher given or the factory's own.
    // With a render device, each bit-rate change is also rendered into it as a control payload. The
    // origin holds the controller until it disposes its disposables.
    void CreateBitRateController(
        const std::shared_ptr<webrtc::IStreamOrigin>& origin, const std::shared_ptr<IRenderDevice>& renderDevice,
        const std::pair<uint64_t, uint64_t>& range, const std::set<uint64_t>& thresholds,
        const std::shared_ptr<logging::Logger>& logger,
        const boost::optional<std::shared_ptr<threading::ThreadsafeDispatcher>>& dispatcher) const;

    // A new description like the given one, whose one media section with one SSRC has the given SSRC
    // instead. Throws ProcessedStreamException.
    std::shared_ptr<protocol::sdp::Sdp> ChangeSdpSsrc(const std::shared_ptr<protocol::sdp::Sdp>& sdp,
                                                      const protocol::sdp::SdpMediaSsrc& ssrc) const;
    // Stamps every payload, control payloads included, with the output identifier.
    std::shared_ptr<pipeline::IPayloadFilter2<pipeline::SharedPayloadFlow>> CreateSsrcChangingFilter(
        const pipeline::PayloadIdentifier& outputIdentifier) const;
    // Publishes each sender report (each bit-rate request) of the source on the target, on the
    // raising thread, until the source disposes its disposables or the target is gone.
    void RedirectSenderReports(const std::shared_ptr<webrtc::IStream>& source,
                               const std::shared_ptr<webrtc::IStreamOrigin>& target) const;
    void RedirectTmmbr(const std::shared_ptr<webrtc::IStream>& source,
                       const std::shared_ptr<webrtc::IStreamOrigin>& target) const;

private:
    const std::shared_ptr<webrtc::StreamFactory> streamFactory_;
    const std::shared_ptr<webrtc::StreamAdapterFactory> streamAdapterFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<webrtc::ThreadDispatchedStreamManager> threadDispatchedStreamManager_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<protocol::sdp::SdpStringReaderWriter> sdpStringReaderWriter_;
    const std::shared_ptr<protocol::rtcp::IBitRateControllerFactory> bitRateControllerFactory_;
    const std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateLimitationMonitorFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<video::CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<PayloadPipelineParametersFactory> payloadPipelineParametersFactory_;
    const std::shared_ptr<PayloadPipelineObserverFactory> payloadPipelineObserverFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<protocol::rtp::fec::FecEncodingStrategyFactory> fecEncodingStrategyFactory_;
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderReaderFactory> rtpHeaderReaderFactory_;
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderWriterFactory> rtpHeaderWriterFactory_;
    const std::shared_ptr<protocol::rtp::parsing::RtpHeaderExtensionBuilderFactory> rtpHeaderExtensionBuilderFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<audio::OpusUtilities> opusUtilities_;
    const std::shared_ptr<threading::ThreadsafeDispatcher> multiBitRateStreamPipelineDispatcher_;
};

}  // namespace media
}  // namespace tavrin
