#pragma once

#include "Common/Memory/Buffer2View.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace video {

class H264AnnexBParsingIterator;

// Makes iterators over the NAL units of H.264 Annex B byte streams.
class H264AnnexBParsingIteratorFactory final {
public:
    explicit H264AnnexBParsingIteratorFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

    // The iterator shares the view's storage; the view's buffer may go once this returns.
    std::shared_ptr<H264AnnexBParsingIterator> CreateIterator(const memory::Buffer2View<const uint8_t*>& view) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
