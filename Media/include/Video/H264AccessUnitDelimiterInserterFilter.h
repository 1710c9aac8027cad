#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace video {

// Puts an access unit delimiter NAL unit in front of every H.264 NAL-unit payload marked as the first
// of its access unit; the delimiter takes over the mark. Other payloads pass unchanged.
class H264AccessUnitDelimiterInserterFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit H264AccessUnitDelimiterInserterFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
