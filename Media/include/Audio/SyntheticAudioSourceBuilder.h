#pragma once

#include "Media/Audio/PendingAudioSourceBuilder.h"

#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace media {
namespace audio {
class IAudioSignalGeneratorFactory;
}  // namespace audio
}  // namespace media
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

// Builds audio sources that play a generated test signal.
class SyntheticAudioSourceBuilder final : public PendingAudioSourceBuilder {
public:
    SyntheticAudioSourceBuilder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                const std::shared_ptr<tavrin::threading::ThreadFactory>& threadFactory,
                                const std::shared_ptr<IAudioSignalGeneratorFactory>& audioSignalGeneratorFactory)
        : PendingAudioSourceBuilder("SyntheticAudioSourceBuilder"),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          timeProvider_(timeProvider),
          threadFactory_(threadFactory),
          audioSignalGeneratorFactory_(audioSignalGeneratorFactory) {}

    const std::shared_ptr<IAudioSignalGeneratorFactory>& GetAudioSignalGeneratorFactory() const {
        return audioSignalGeneratorFactory_;
    }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<tavrin::threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<IAudioSignalGeneratorFactory> audioSignalGeneratorFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
