#pragma once

#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

class H264AnnexBParsingIteratorFactory;

// Turns each H.264 Annex B payload into one payload per NAL unit, start codes removed, sharing the
// input's storage. Outputs are numbered by a counter of the filter's own that leaves a gap wherever
// the input had one, and at every time-stamp sequence start.
class H264AnnexBDepackagerFilter final : public pipeline::ISharedPayloadFilter {
public:
    H264AnnexBDepackagerFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                               const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<const H264AnnexBParsingIteratorFactory>& iteratorFactory,
                               const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void Depackage(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const H264AnnexBParsingIteratorFactory> iteratorFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    uint64_t sequenceNumber_ = 0;
    bool hasLastInput_ = false;
    uint64_t lastInputSequenceNumber_ = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
