#pragma once

#include "Media/IFillerPayloadGenerator.h"
#include "Pipeline/PayloadIdentifier.h"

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
namespace audio {

// In place of a trigger, one fixed AAC-LC frame in ADTS framing: mono, 48 kHz, 1024 samples. The
// frame is built once and shared by every filler.
class AacFillerPayloadGenerator final : public IFillerPayloadGenerator {
public:
    static constexpr size_t kFillerFrameSize = 192;

    AacFillerPayloadGenerator(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                              const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                              const pipeline::PayloadIdentifier& payloadIdentifier);

    std::shared_ptr<pipeline::Payload> Generate(const std::shared_ptr<pipeline::Payload>& trigger) const override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const pipeline::PayloadIdentifier payloadIdentifier_;
    std::shared_ptr<memory::Buffer> fillerFrame_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
