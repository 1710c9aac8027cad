#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

// Logs each key frame with the time since the previous one (at most one line per 2 seconds after
// the first); every payload passes unchanged.
class KeyFrameLoggingFilter final : public pipeline::ISharedPayloadFilter {
public:
    KeyFrameLoggingFilter(const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                          const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    bool keyFrameReceived_ = false;
    environment::ITimeProvider::SteadyClockTimePoint lastKeyFrame_{};
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
