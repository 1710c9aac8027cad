#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {
namespace audio {

// Puts prefill audio on the video's presentation time line: each prefill audio payload takes the time
// stamp of the latest presentation video payload; prefill audio before any video is dropped.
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
    std::optional<Payload::TimeStamp> lastInputVideoTimeStamp_;
};

}  // namespace audio
}  // namespace pipeline
}  // namespace tavrin
