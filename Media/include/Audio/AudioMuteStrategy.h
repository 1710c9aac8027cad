#pragma once

#include "Media/IMuteStrategy.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

// Silence of the same size and form in place of a raw audio payload; throws TavrinException for
// other media and for coded audio.
class AudioMuteStrategy final : public IMuteStrategy {
public:
    AudioMuteStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                      const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory)
        : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory) {}

    std::shared_ptr<pipeline::Payload> DoMute(const std::shared_ptr<pipeline::Payload>& payload) const override;

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
