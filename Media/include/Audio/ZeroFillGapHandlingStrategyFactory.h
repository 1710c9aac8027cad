/*
 * Holds what zero-filling strategies have in common and hands it on, so that a caller supplies
 * just the two gap limits for each strategy. The four collaborators are set at construction and
 * never reseated, and creating a strategy is a const operation, so one factory can serve many
 * callers with different limits.
 */
#pragma once

#include "Media/IGapHandlingStrategyFactory.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {
class SilenceAudioSignalGeneratorFactory;

// Makes strategies that fill a gap in media time between audio payloads with silence.
class ZeroFillGapHandlingStrategyFactory final : public IGapHandlingStrategyFactory {
public:
    ZeroFillGapHandlingStrategyFactory(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<SilenceAudioSignalGeneratorFactory>& silenceAudioSignalGeneratorFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          silenceAudioSignalGeneratorFactory_(silenceAudioSignalGeneratorFactory),
          logger_(logger) {}

    // Both limits arrive as shared observables and not as plain durations, and the factory has no
    // member to keep them in: they belong to the strategy being made.
    std::shared_ptr<IGapHandlingStrategy> CreateStrategy(
        const std::shared_ptr<DurationObservable>& maxGapToIgnore,
        const std::shared_ptr<DurationObservable>& maxFillableGapSize) const override;

    // Gives access to const members of the buffer factory only, unlike the three getters below,
    // whose objects callers may change.
    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }
    const std::shared_ptr<SilenceAudioSignalGeneratorFactory>& GetSilenceAudioSignalGeneratorFactory() const {
        return silenceAudioSignalGeneratorFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // Shared ownership keeps each collaborator alive at least as long as this factory.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<SilenceAudioSignalGeneratorFactory> silenceAudioSignalGeneratorFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
