#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>
#include <string>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class AncillaryDataManagerFactory;
class EndOfStreamFilter;
class IMediaSource;
class PayloadPipelineRenderDeviceFactory;
class ProcessedStreamFactory;
namespace mpegts {
class MpegTsDemultiplexerFilter;
class MpegTsDemultiplexerToRtpProcessingFilterFactory;
class MpegTsSocketMediaSourceProvider;
namespace parsing {
class PacketReader;
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace network {
class SocketBufferReaderWriterFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace media {
namespace mpegts {

// Builds the sources of one socket address: a head that reads the socket and splits the transport
// stream it carries, and per media type a tail source into which that stream's processing chain renders.
// Used from one thread at a time.
class MpegTsSocketMediaSourceBuilder final {
public:
    MpegTsSocketMediaSourceBuilder(
        const std::shared_ptr<ProcessedStreamFactory>& processedStreamFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<MpegTsDemultiplexerToRtpProcessingFilterFactory>& demultiplexerFilterFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<const network::SocketBufferReaderWriterFactory>& socketBufferReaderWriterFactory,
        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory,
        const std::shared_ptr<MpegTsSocketMediaSourceProvider>& mpegTsSocketMediaSourceProvider,
        const std::shared_ptr<parsing::PacketReader>& packetReader,
        const std::shared_ptr<AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : processedStreamFactory_(processedStreamFactory),
          eventHandlerFactory_(eventHandlerFactory),
          demultiplexerFilterFactory_(demultiplexerFilterFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          socketBufferReaderWriterFactory_(socketBufferReaderWriterFactory),
          controlPacketFactory_(controlPacketFactory),
          observableFactory_(observableFactory),
          timeProvider_(timeProvider),
          threadFactory_(threadFactory),
          mpegTsSocketMediaSourceProvider_(mpegTsSocketMediaSourceProvider),
          packetReader_(packetReader),
          ancillaryDataManagerFactory_(ancillaryDataManagerFactory),
          logger_(logger),
          mpegTsDemultiplexerFilter_(CreateDemultiplexerFilter()) {}

    // The tail sources: each call a new source over the address's one source of that kind, with the
    // controls of the head, which the first call of either kind builds.
    std::shared_ptr<IMediaSource> GetOrBuildTailVideoMediaSourceWithHeadController(const std::string& address);
    std::shared_ptr<IMediaSource> GetOrBuildTailAudioMediaSourceWithHeadController(const std::string& address);
    // The head: the socket read by a worker, then on the "mpegts-socket" thread cut into 188-byte packets,
    // split into a video and an audio stream and handed to their processing chains.
    std::shared_ptr<IMediaSource> BuildHeadMediaSource(const std::string& address) const;
    // Stops the head at the first end of stream.
    std::shared_ptr<EndOfStreamFilter> CreateEndOfStreamFilter() const;

    const std::shared_ptr<MpegTsDemultiplexerFilter>& GetMpegTsDemultiplexerFilter() const {
        return mpegTsDemultiplexerFilter_;
    }

    const std::shared_ptr<ProcessedStreamFactory>& GetProcessedStreamFactory() const { return processedStreamFactory_; }
    const std::shared_ptr<MpegTsDemultiplexerToRtpProcessingFilterFactory>& GetDemultiplexerFilterFactory() const {
        return demultiplexerFilterFactory_;
    }
    const std::shared_ptr<const network::SocketBufferReaderWriterFactory>& GetSocketBufferReaderWriterFactory() const {
        return socketBufferReaderWriterFactory_;
    }
    const std::shared_ptr<MpegTsSocketMediaSourceProvider>& GetMpegTsSocketMediaSourceProvider() const {
        return mpegTsSocketMediaSourceProvider_;
    }
    const std::shared_ptr<parsing::PacketReader>& GetPacketReader() const { return packetReader_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    std::shared_ptr<MpegTsDemultiplexerFilter> CreateDemultiplexerFilter() const;
    std::shared_ptr<IMediaSource> GetOrBuildTail(const std::string& address, bool video);

    const std::shared_ptr<ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<MpegTsDemultiplexerToRtpProcessingFilterFactory> demultiplexerFilterFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<const network::SocketBufferReaderWriterFactory> socketBufferReaderWriterFactory_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<MpegTsSocketMediaSourceProvider> mpegTsSocketMediaSourceProvider_;
    const std::shared_ptr<parsing::PacketReader> packetReader_;
    const std::shared_ptr<AncillaryDataManagerFactory> ancillaryDataManagerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<MpegTsDemultiplexerFilter> mpegTsDemultiplexerFilter_;
    mutable bool headPipelineCreated_ = false;
    std::shared_ptr<IMediaSource> headMediaSource_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
