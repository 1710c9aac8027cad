#pragma once

#include "Media/Video/IFragmentMarkerGeneratorFilterFactory.h"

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

// Makes the filters that mark the fragments of video payloads.
class FragmentMarkerGeneratorFilterFactory final : public IFragmentMarkerGeneratorFilterFactory {
public:
    FragmentMarkerGeneratorFilterFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                         const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory)
        : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory) {}

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
