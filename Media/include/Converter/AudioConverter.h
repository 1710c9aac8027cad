#pragma once

#include "Common/System/BitsPerSecond.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace disposable {
class DisposableFactory;
class IDisposable;
}  // namespace disposable
namespace event {
class EventHandlerFactory;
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
namespace media {
class IRenderDevice;
class PayloadPipelineParameters;
class PayloadPipelineRenderDeviceFactory;
class RtpRenderDeviceAdapter;

namespace audio {
class IAudioPipelineBuilder;
}  // namespace audio

namespace converter {
// Converts audio between media protocols inside the stream conversion strategies.
class AudioConverter final {
public:
    AudioConverter(const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                   const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                   const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
                       payloadPipelineFactory,
                   const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
                   const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
                   const std::shared_ptr<logging::Logger>& logger)
        : disposableFactory_(disposableFactory),
          payloadFactory_(payloadFactory),
          bufferFactory_(bufferFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          eventHandlerFactory_(eventHandlerFactory),
          logger_(logger) {}

    // Builds the two ends of one conversion and configures the audio pipeline builder between them: the
    // returned RTP render device depacketizes the input's RTP into the decode side, whose media source feeds
    // the builder's pipeline; the pipeline renders the converted payloads, mono at the clock rate, into an
    // encode side that packetizes them for the output payload type into the sink filter. The returned
    // disposable holds the RTP render device and the encode side; the builder is left to the caller to
    // build. Throws TavrinException when the two protocols are the same.
    std::unique_ptr<disposable::IDisposable> InitializePipeline(
        const pipeline::MediaProtocol& inputProtocol, const protocol::sdp::SdpRtpPayloadType& inputPayloadType,
        const pipeline::MediaProtocol& outputProtocol, const protocol::sdp::SdpRtpPayloadType& outputPayloadType,
        const pipeline::PayloadIdentifier& payloadIdentifier,
        const boost::optional<system::BitsPerSecond>& maximumBitRate, uint64_t clockRate,
        const std::shared_ptr<PayloadPipelineParameters>& parameters,
        const std::shared_ptr<pipeline::ISharedPayloadFilter>& sinkFilter, audio::IAudioPipelineBuilder& builder,
        std::shared_ptr<RtpRenderDeviceAdapter>* rtpRenderDevice, std::shared_ptr<IRenderDevice>* decodeSide) const;

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
    GetPayloadPipelineFactory() const {
        return payloadPipelineFactory_;
    }
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory>& GetPayloadPipelineRenderDeviceFactory() const {
        return payloadPipelineRenderDeviceFactory_;
    }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<media::PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace converter
}  // namespace media
}  // namespace tavrin
