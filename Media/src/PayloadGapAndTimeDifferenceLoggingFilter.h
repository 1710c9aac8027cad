#pragma once

#include "Media/ClockRateResolver.h"

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadIdentifier.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tavrin {
namespace media {

// A diagnostic stage: per stream, logs long pauses, media time stamps that go backwards, high
// processing latency, media time far from the steady clock and, for audio, RTP and media time stamps
// that do not continue where the previous payload ended. Every payload passes on unchanged.
class PayloadGapAndTimeDifferenceLoggingFilter final : public pipeline::ISharedPayloadFilter {
public:
    // The last payload of a stream and what the next should carry; replaced whole, never changed.
    struct SsrcMapEntry {
        pipeline::PayloadIdentifier ssrc;
        int64_t previousMediaTimeStamp;
        int64_t previousProcessedTimeStamp;
        int64_t previousLocalTimeStamp;
        uint64_t expectedRtpTimeStamp;
        int64_t expectedMediaTimeStamp;
    };
    using ClockRateResolvers = std::unordered_map<pipeline::PayloadIdentifier, std::shared_ptr<ClockRateResolver>>;

    PayloadGapAndTimeDifferenceLoggingFilter(const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                             const std::shared_ptr<logging::Logger>& logger,
                                             const std::unordered_set<pipeline::PayloadIdentifier>& expectedStreams,
                                             const std::chrono::microseconds& intraSsrcDelayThreshold,
                                             const std::chrono::microseconds& latencyThreshold,
                                             const std::chrono::microseconds& mediaTimeStampVsSteadyClockThreshold,
                                             const std::chrono::microseconds& audioDurationGapThreshold,
                                             const ClockRateResolvers& clockRateResolvers,
                                             const logging::LogLevel& level, const std::string& tag);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    using Entry = boost::optional<std::shared_ptr<const SsrcMapEntry>>;

    bool TryInitializeMapEntry(const pipeline::PayloadIdentifier& id);
    std::vector<Entry> ConvertSsrcMapToVector() const;
    // The filter's level, capped; empty when the filter writes none of its own reports.
    boost::optional<logging::LogLevel> ReportLevel(logging::LogLevel cap) const;
    void CheckAudio(const pipeline::Payload& payload, const SsrcMapEntry& previous, int64_t mediaTimeStamp);

    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const int64_t intraSsrcDelayThreshold_;
    const int64_t latencyThreshold_;
    const int64_t mediaTimeStampVsSteadyClockThreshold_;
    const int64_t audioDurationGapThreshold_;
    const ClockRateResolvers clockRateResolvers_;
    const logging::LogLevel level_;
    const std::string tag_;
    container::ThreadsafeLookupTable<pipeline::PayloadIdentifier, Entry> map_{19};
};

std::ostream& operator<<(std::ostream& stream, const PayloadGapAndTimeDifferenceLoggingFilter::SsrcMapEntry& entry);

}  // namespace media
}  // namespace tavrin
