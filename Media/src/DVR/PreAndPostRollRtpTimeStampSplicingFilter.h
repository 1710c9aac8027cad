#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace dvr {

// Takes pre-roll and post-roll runs out of the RTP time line of payloads of one media type: through
// a run the RTP time stamp stands still, and normal payloads after it go on from there with their
// input spacing. Every processed payload after the first leaves as a copy with its new RTP time
// stamp; other media types pass untouched. Logs each switch between runs with the run's length.
// One thread at a time.
class PreAndPostRollRtpTimeStampSplicingFilter final : public pipeline::ISharedPayloadFilter {
public:
    PreAndPostRollRtpTimeStampSplicingFilter(pipeline::MediaType expectedMediaType,
                                             const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                             const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                             const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const pipeline::MediaType expectedMediaType_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;

    std::optional<uint64_t> lastAdjustedRtpTimeStamp_;
    bool lastPayloadWasPreOrPostRoll_ = false;
    std::optional<uint64_t> mostRecentNonAdjustedNonPreOrPostRollRtpTimeStamp_;
    std::optional<int64_t> lastTransitionMediaTime_;
    std::optional<std::chrono::microseconds> lastTransitionRealTime_;
};

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
