#pragma once

#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace audio {

// Stops audio at a rate Opus cannot encode, reports a rate that differs from the first one and
// notes irregular RTP steps; what passes is unchanged.
class OpusSampleRateCompatibilityCheckFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit OpusSampleRateCompatibilityCheckFilter(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::shared_ptr<logging::Logger> logger_;
    std::optional<uint64_t> lastRtpTimeStamp_;
    std::optional<uint64_t> sampleRate_;
    int64_t lastRtpTimeStampIncrement_ = 0;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
