#include "Media/PlayoutDelay/OnTimePercentageChangeTracker.h"

namespace tavrin {
namespace media {
namespace playoutdelay {

namespace {

constexpr int64_t kRecent = 5000000;

int64_t Now(const environment::ITimeProvider& timeProvider) {
    return timeProvider.GetSteadyClockTimePoint().time_since_epoch().count();
}

}  // namespace

void OnTimePercentageChangeTracker::Update(const pipeline::PayloadIdentifier& identifier, double onTimeFraction) {
    const int64_t now = Now(*timeProvider_);
    std::lock_guard<std::mutex> lock(mutex_);
    samples_[identifier] = Sample{identifier, onTimeFraction, now};
}

boost::optional<std::vector<OnTimePercentageChangeTracker::Sample>>
OnTimePercentageChangeTracker::TryGetUpdatedSamples() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "read the on-time samples");
    const int64_t now = Now(*timeProvider_);
    std::vector<Sample> recent;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& entry : samples_) {
            if (now - entry.second.updateTime <= kRecent) {
                recent.push_back(entry.second);
            }
        }
    }
    if (recent.empty()) {
        return boost::none;
    }
    if (lastReturned_) {
        for (const Sample& sample : recent) {
            for (const Sample& last : *lastReturned_) {
                if (sample.identifier == last.identifier && sample.updateTime == last.updateTime) {
                    return boost::none;
                }
            }
        }
    }
    lastReturned_ = recent;
    return recent;
}

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
