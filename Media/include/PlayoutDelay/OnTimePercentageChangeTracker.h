#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/PayloadIdentifier.h"

#include <boost/optional.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace tavrin {
namespace media {
namespace playoutdelay {

// The latest on-time fraction of each track. A rule that reads it acts only once every track that
// reported in the last 5 s has reported again since the rule last acted.
class OnTimePercentageChangeTracker {
public:
    struct Sample {
        pipeline::PayloadIdentifier identifier;
        double onTimeFraction;
        int64_t updateTime;  // steady clock, microseconds
    };

    explicit OnTimePercentageChangeTracker(const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
        : timeProvider_(timeProvider) {}
    OnTimePercentageChangeTracker(OnTimePercentageChangeTracker&& other) noexcept
        : timeProvider_(std::move(other.timeProvider_)),
          samples_(std::move(other.samples_)),
          lastReturned_(std::move(other.lastReturned_)) {}

    // Any thread.
    void Update(const pipeline::PayloadIdentifier& identifier, double onTimeFraction);
    // One thread: the samples of the last 5 s in identifier order, or none while a track that
    // reported has not reported again since the last answer.
    boost::optional<std::vector<Sample>> TryGetUpdatedSamples();

private:
    std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    std::mutex mutex_;
    std::map<pipeline::PayloadIdentifier, Sample> samples_;
    boost::optional<std::vector<Sample>> lastReturned_;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
