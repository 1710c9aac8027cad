#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class AncillaryDataManager;
class AncillaryDataManagerFactory;
namespace video {

class H264BitStreamParser;

// Copies the SEI messages of an H.264 stream (one NAL unit per payload) to the ancillary-data pipe,
// one ancillary message each, and passes every payload on unchanged. Without a configured pipe it
// only passes payloads on. No state after construction.
class H264SupplementalEnhancementInformationExtractionFilter final : public pipeline::ISharedPayloadFilter {
public:
    H264SupplementalEnhancementInformationExtractionFilter(
        const std::shared_ptr<const H264BitStreamParser>& parser,
        const std::shared_ptr<const AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // With a pipe, an empty H.264 payload is dropped.
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void WriteSeiMessages(const std::shared_ptr<const memory::IBuffer>& nalUnit) const;

    const std::shared_ptr<const H264BitStreamParser> parser_;
    const std::shared_ptr<const AncillaryDataManagerFactory> ancillaryDataManagerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const boost::optional<std::shared_ptr<AncillaryDataManager>> ancillaryDataManager_;
    // Holds the RBSP of an SEI NAL unit that carries emulation prevention bytes.
    const memory::BufferFactory bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
