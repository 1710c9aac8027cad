#pragma once

#include "Media/Audio/PendingAudioSourceBuilder.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace media {
namespace audio {

// Builds the audio sources of devices that share no audio.
class NullAudioSourceBuilder final : public PendingAudioSourceBuilder {
public:
    NullAudioSourceBuilder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                           const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                           const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                           const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory)
        : PendingAudioSourceBuilder("NullAudioSourceBuilder"),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          timeProvider_(timeProvider),
          threadFactory_(threadFactory) {}

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
