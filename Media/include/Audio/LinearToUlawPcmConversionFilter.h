#pragma once

#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace audio {

// 16-bit linear PCM audio to G.711 u-law, one code byte per sample; other media pass through.
class LinearToUlawPcmConversionFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit LinearToUlawPcmConversionFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
