#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {

// Measures the frame rate of one media type (every payload of it counts as a frame) and, when the
// rounded rate changes, logs it and passes a SetFramesPerSecond control payload on behind the payload
// that closed the measurement. The first rate comes from a 3-second window, later ones from the
// given period; a rate announced by a SetFramesPerSecond payload skips the short window.
class FramesPerSecondDetectorFilter : public ISharedPayloadFilter {
public:
    static constexpr std::chrono::microseconds kShortPeriod{3000000};

    FramesPerSecondDetectorFilter(std::shared_ptr<logging::Logger> logger,
                                  std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                  std::shared_ptr<const ControlPacketFactory> controlPacketFactory, MediaType mediaType,
                                  std::chrono::microseconds period);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    struct Window {
        std::chrono::microseconds period;
        environment::ITimeProvider::SteadyClockTimePoint start{};
        uint64_t count = 0;
    };

    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const ControlPacketFactory> controlPacketFactory_;
    const MediaType mediaType_;
    bool started_ = false;
    Window longWindow_;
    Window shortWindow_;
    Window* currentWindow_ = &shortWindow_;
    // Read by Print from any thread.
    std::atomic<uint64_t> lastFramePerSecond_{0};
};

}  // namespace pipeline
}  // namespace tavrin
