#pragma once

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace video {

// Makes iterators over the NAL units of H.264 Annex B byte streams.
class H264AnnexBParsingIteratorFactory final {
public:
    explicit H264AnnexBParsingIteratorFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
