#pragma once

#include "Media/Audio/NielsenWatermarkExtractor.h"

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
class AncillaryDataManager;
class AncillaryDataManagerFactory;
namespace audio {

class NielsenWatermarkExtractorFactory;

// Sits where Nielsen watermarks are decoded from PCM audio and writes the ID3 tags they carry to the
// ancillary-data pipe. Every payload passes on unchanged; without a pipe nothing else happens. One
// pipeline thread calls it.
class AudioNielsenID3TagsExtractorFilter final : public pipeline::ISharedPayloadFilter {
public:
    // Writes each tag, copied, as one message to the manager's pipe.
    class Id3TagToPipeDelegate final : public NielsenWatermarkExtractor::IId3TagDelegate {
    public:
        Id3TagToPipeDelegate(const std::shared_ptr<AncillaryDataManager>& ancillaryDataManager,
                             const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

        void OnNielsenId3Tag(const unsigned char* data, size_t size) override;

    private:
        const std::shared_ptr<AncillaryDataManager> ancillaryDataManager_;
        const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    };

    AudioNielsenID3TagsExtractorFilter(
        const std::shared_ptr<const NielsenWatermarkExtractorFactory>& factory,
        const std::shared_ptr<const AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // A delegate over the shared manager, or none when no ancillary pipe is configured.
    boost::optional<std::shared_ptr<Id3TagToPipeDelegate>> CreateId3TagToPipeDelegate(
        const std::shared_ptr<const AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory) const;

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void ExtractFrom(const pipeline::Payload& payload);

    const std::shared_ptr<const NielsenWatermarkExtractorFactory> factory_;
    const boost::optional<std::shared_ptr<Id3TagToPipeDelegate>> delegate_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<std::shared_ptr<NielsenWatermarkExtractor>> extractor_;
    uint64_t currentSampleRate_ = 0;
    pipeline::MediaProtocol currentAudioProtocol_ = pipeline::MediaProtocol::kUndefined;
    // One channel of the payload at hand, reused.
    std::vector<int16_t> samples_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
