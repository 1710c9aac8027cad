#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace memory {
class Buffer;
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Puts the four-byte start code in front of every H.264 NAL-unit payload, making it Annex B. The
// start code is one shared buffer; the NAL unit's bytes are not copied.
class H264AnnexBPackagerFilter final : public pipeline::ISharedPayloadFilter {
public:
    H264AnnexBPackagerFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                             const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<memory::Buffer> startCode_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
