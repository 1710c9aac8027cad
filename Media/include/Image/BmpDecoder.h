#pragma once

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace image {

// Decodes BMP images.
class BmpDecoder final {
public:
    explicit BmpDecoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
        : bufferFactory_(bufferFactory) {}

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace image
}  // namespace media
}  // namespace tavrin
