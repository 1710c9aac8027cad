#pragma once

#include "Media/IDemultiplexerProcessingFilterFactory.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class AncillaryDataManagerFactory;
class ProcessedStreamFactory;
namespace audio {
class NielsenWatermarkExtractorFactory;
}  // namespace audio
namespace mpegts {
class MpegTsSocketMediaSourceAddressProvider;
class MpegTsSocketMediaSourceProvider;
}  // namespace mpegts
namespace video {
class H264AnnexBParsingIteratorFactory;
class H264BitStreamParser;
}  // namespace video
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
template <typename T>
class PayloadPipelineFactory2;
class RtpTimestampsTracker;
}  // namespace pipeline
namespace media {
namespace mpegts {

// Makes the processing chain of each elementary stream of an MPEG-TS stream received on a socket: it
// depacketizes the stream, rebases its RTP time stamps, makes RTP of H.264 video or decodes the audio,
// and renders every payload into the source the socket source provider keeps for the current address
// and the stream's kind. The Nielsen watermark extractor factory is empty when no Nielsen information
// tags are configured. Its builders keep a reference to it, so it must be owned by a shared pointer.
class MpegTsDemultiplexerToRtpProcessingFilterFactory final
    : public IDemultiplexerProcessingFilterFactory,
      public std::enable_shared_from_this<MpegTsDemultiplexerToRtpProcessingFilterFactory> {
public:
    // Makes the chains of one transport stream; they share one RTP time line.
    class Builder final : public IDemultiplexerProcessingFilterBuilder {
    public:
        Builder(const std::shared_ptr<const MpegTsDemultiplexerToRtpProcessingFilterFactory>& factory,
                const std::shared_ptr<pipeline::RtpTimestampsTracker>& tracker)
            : factory_(factory), tracker_(tracker) {}

        // The video chain for video, the audio chain for any other media type; the protocol is not
        // looked at.
        std::shared_ptr<pipeline::ISharedPayloadFilter> Create(const pipeline::PayloadIdentifier& identifier,
                                                               const pipeline::MediaType& mediaType,
                                                               const pipeline::MediaProtocol& protocol) const override;

    private:
        const std::shared_ptr<const MpegTsDemultiplexerToRtpProcessingFilterFactory> factory_;
        const std::shared_ptr<pipeline::RtpTimestampsTracker> tracker_;
    };

    MpegTsDemultiplexerToRtpProcessingFilterFactory(
        const std::shared_ptr<ProcessedStreamFactory>& processedStreamFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<video::H264AnnexBParsingIteratorFactory>& h264AnnexBParsingIteratorFactory,
        const std::shared_ptr<const generic::IFactory<video::H264BitStreamParser, meta::TypeList<>>>&
            h264BitStreamParserFactory,
        const std::shared_ptr<AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
        const std::shared_ptr<audio::NielsenWatermarkExtractorFactory>& nielsenWatermarkExtractorFactory,
        const std::shared_ptr<logging::Logger>& logger,
        const std::shared_ptr<MpegTsSocketMediaSourceProvider>& mpegTsSocketMediaSourceProvider,
        const std::shared_ptr<MpegTsSocketMediaSourceAddressProvider>& mpegTsSocketMediaSourceAddressProvider)
        : processedStreamFactory_(processedStreamFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          timeProvider_(timeProvider),
          h264AnnexBParsingIteratorFactory_(h264AnnexBParsingIteratorFactory),
          h264BitStreamParserFactory_(h264BitStreamParserFactory),
          ancillaryDataManagerFactory_(ancillaryDataManagerFactory),
          nielsenWatermarkExtractorFactory_(nielsenWatermarkExtractorFactory),
          logger_(logger),
          mpegTsSocketMediaSourceProvider_(mpegTsSocketMediaSourceProvider),
          mpegTsSocketMediaSourceAddressProvider_(mpegTsSocketMediaSourceAddressProvider) {}

    // Throws std::bad_weak_ptr unless the factory is owned by a shared pointer.
    std::shared_ptr<IDemultiplexerProcessingFilterBuilder> CreateBuilder() const override;

    const std::shared_ptr<ProcessedStreamFactory>& GetProcessedStreamFactory() const { return processedStreamFactory_; }
    const std::shared_ptr<video::H264AnnexBParsingIteratorFactory>& GetH264AnnexBParsingIteratorFactory() const {
        return h264AnnexBParsingIteratorFactory_;
    }
    const std::shared_ptr<const generic::IFactory<video::H264BitStreamParser, meta::TypeList<>>>&
    GetH264BitStreamParserFactory() const {
        return h264BitStreamParserFactory_;
    }
    const std::shared_ptr<AncillaryDataManagerFactory>& GetAncillaryDataManagerFactory() const {
        return ancillaryDataManagerFactory_;
    }
    const std::shared_ptr<audio::NielsenWatermarkExtractorFactory>& GetNielsenWatermarkExtractorFactory() const {
        return nielsenWatermarkExtractorFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::shared_ptr<MpegTsSocketMediaSourceProvider>& GetMpegTsSocketMediaSourceProvider() const {
        return mpegTsSocketMediaSourceProvider_;
    }
    const std::shared_ptr<MpegTsSocketMediaSourceAddressProvider>& GetMpegTsSocketMediaSourceAddressProvider() const {
        return mpegTsSocketMediaSourceAddressProvider_;
    }

private:
    const std::shared_ptr<ProcessedStreamFactory> processedStreamFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<video::H264AnnexBParsingIteratorFactory> h264AnnexBParsingIteratorFactory_;
    const std::shared_ptr<const generic::IFactory<video::H264BitStreamParser, meta::TypeList<>>>
        h264BitStreamParserFactory_;
    const std::shared_ptr<AncillaryDataManagerFactory> ancillaryDataManagerFactory_;
    const std::shared_ptr<audio::NielsenWatermarkExtractorFactory> nielsenWatermarkExtractorFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<MpegTsSocketMediaSourceProvider> mpegTsSocketMediaSourceProvider_;
    const std::shared_ptr<MpegTsSocketMediaSourceAddressProvider> mpegTsSocketMediaSourceAddressProvider_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
