#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {
namespace audio {

// Puts prefill audio on the video's presentation time line: each prefill audio payload takes the time
// stamp of the latest presentation video payload; prefill audio before any video is dropped. Video
// and audio may come on different threads (a muxer's two inputs): the time stamp is kept atomically.
class PrefillAudioTimeStampAdjusterFilter : public ISharedPayloadFilter {
public:
    static constexpr std::chrono::seconds kDropLogInterval{2};

    PrefillAudioTimeStampAdjusterFilter(std::shared_ptr<const PayloadFactory> payloadFactory,
                                        const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Payload::kTimeStampNotSet until the first presentation video payload.
    std::atomic<int64_t> lastInputVideoTimeStamp_{Payload::kTimeStampNotSet.count()};
};

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
