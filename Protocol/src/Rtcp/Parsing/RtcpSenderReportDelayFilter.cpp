/*
 * Holds sender reports back for a delay and passes them on in the order they came. There is no
 * timer here: a waiting report leaves only during a later Apply, while a delay of zero or less
 * releases it within its own call. The number of waiting reports is bounded.
 */
#include "Protocol/Rtcp/Parsing/RtcpSenderReportDelayFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Math/SaturatingArithmetic.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpSenderReportDelayFilter::RtcpSenderReportDelayFilter(
    const std::shared_ptr<logging::Logger>& logger, const std::shared_ptr<environment::ITimeProvider>& timeProvider,
    std::chrono::milliseconds delay)
    : logger_(logger), timeProvider_(timeProvider), delay_(delay) {}

void RtcpSenderReportDelayFilter::Apply(const std::shared_ptr<RtcpSenderReportPacket>& packet) {
    const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
    // The delay in microseconds, saturating, so a huge delay holds reports for ever instead of wrapping.
    const int64_t milliseconds = delay_.count();
    const int64_t delay =
        milliseconds > std::numeric_limits<int64_t>::max() / 1000   ? std::numeric_limits<int64_t>::max()
        : milliseconds < std::numeric_limits<int64_t>::min() / 1000 ? std::numeric_limits<int64_t>::min()
                                                                    : milliseconds * 1000;
    queue_.push_back({packet, math::SaturatingAdd(now, delay)});
    // Looking at the front is enough: with one delay and a steady clock, release times never
    // decrease along the queue.
    while (!queue_.empty() && queue_.front().releaseTime <= now) {
        // Taken out before PassOn runs, so the entry is gone from the queue whatever that call
        // does.
        const auto released = std::move(queue_.front().packet);
        queue_.pop_front();
        PassOn(released);
    }
    // On overflow the oldest report is passed on before its time and those behind it are dropped.
    if (queue_.size() > kMaximumQueueSize) {
        TAVRIN_LOG(logger_, Warn) << "Queue overflow: [" << queue_.size() << "], clearing";
        const auto oldest = std::move(queue_.front().packet);
        queue_.clear();
        PassOn(oldest);
    }
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
