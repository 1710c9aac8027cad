#pragma once

#include "Media/MuteDetectionFilterState.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class ControlPacketFactory;
}  // namespace pipeline
namespace media {
class IIntensityDetectionStrategy;

// Tells, from the intensity of the media it passes, whether a stream is muted: very quiet media
// mutes at once, quiet or loud media changes the state once it has lasted more than 300 ms of media
// time. Each change goes downstream as an "IsMuted" control payload ahead of the payload causing it.
// Payloads may come from more than one thread (behind a stage that is bypassed at times).
class MuteDetectionFilter final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr int64_t kClassDurationToChange = 301000;  // microseconds of media time

    MuteDetectionFilter(const std::shared_ptr<const IIntensityDetectionStrategy>& intensityDetectionStrategy,
                        const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                        const std::shared_ptr<logging::Logger>& logger, const std::vector<std::string>& tags = {});

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    const std::shared_ptr<const IIntensityDetectionStrategy>& GetIntensityDetectionStrategy() const {
        return intensityDetectionStrategy_;
    }
    const std::shared_ptr<const pipeline::ControlPacketFactory>& GetControlPacketFactory() const {
        return controlPacketFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    struct IntensityClass {
        bool quiet;
        int64_t since;  // media time stamp, microseconds
    };

    const std::shared_ptr<const IIntensityDetectionStrategy> intensityDetectionStrategy_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::vector<std::string> tags_;
    mutable std::mutex mutex_;
    boost::optional<IntensityClass> currentClass_;
    MuteDetectionFilterState state_ = MuteDetectionFilterState::kInitial;
};

}  // namespace media
}  // namespace tavrin
