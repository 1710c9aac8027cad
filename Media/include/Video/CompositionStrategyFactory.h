#pragma once

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {
// Makes the strategies that lay out the inputs of a video composition.
class CompositionStrategyFactory final {
public:
    CompositionStrategyFactory(const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                               const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : payloadFactory_(payloadFactory), bufferFactory_(bufferFactory) {}

    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
