#pragma once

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
}  // namespace pipeline
namespace media {
namespace mpegts {

// Makes the filters that turn a demultiplexed MPEG-TS stream into RTP. The Nielsen watermark
// extractor factory is empty when no Nielsen information tags are configured. Filters it makes keep
// a reference to it, so it must be owned by a shared pointer.
class MpegTsDemultiplexerToRtpProcessingFilterFactory final
    : public std::enable_shared_from_this<MpegTsDemultiplexerToRtpProcessingFilterFactory> {
public:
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
