#pragma once

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class ControlPacketFactory;
}  // namespace pipeline
namespace media {
class IIntensityDetectionStrategy;

// Tells, from the intensity of the media it passes, whether a stream is muted.
class MuteDetectionFilter final {
public:
    MuteDetectionFilter(const std::shared_ptr<media::IIntensityDetectionStrategy>& intensityDetectionStrategy,
                        const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                        const std::shared_ptr<logging::Logger>& logger)
        : intensityDetectionStrategy_(intensityDetectionStrategy),
          controlPacketFactory_(controlPacketFactory),
          logger_(logger) {}

    const std::shared_ptr<media::IIntensityDetectionStrategy>& GetIntensityDetectionStrategy() const {
        return intensityDetectionStrategy_;
    }
    const std::shared_ptr<pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<media::IIntensityDetectionStrategy> intensityDetectionStrategy_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace media
}  // namespace tavrin
