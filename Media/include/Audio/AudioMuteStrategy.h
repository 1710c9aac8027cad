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

// Replaces the audio of a muted track.
class AudioMuteStrategy final : public IMuteStrategy {
public:
    AudioMuteStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                      const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory)
        : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory) {}

    // Least form: the payload itself until silencing is built.
    std::shared_ptr<pipeline::Payload> DoMute(const std::shared_ptr<pipeline::Payload>& payload) const override {
        return payload;
    }

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
