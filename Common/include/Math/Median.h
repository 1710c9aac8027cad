#pragma once

#include "Common/Math/IMedian.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

namespace tavrin {
namespace math {

// The median of the samples no older than the window, measured from the newest one. Samples must
// come in time order; one older than the newest is refused with a report. Not locked.
template <typename T>
class Median final : public IMedian<T> {
public:
    using TimePoint = typename IMedian<T>::TimePoint;

    explicit Median(std::chrono::microseconds window) : window_(window) {}

    void Reset() override { samples_.clear(); }

    void Add(T value, const TimePoint& time) override {
        if (!samples_.empty() && time < samples_.back().time) {
            TAVRIN_DEBUG_ASSERT(false, "Attempting to insert value ["
                                           << value << "] with time stamp [@" << time.time_since_epoch().count()
                                           << "us], which is smaller than most recently inserted sample ["
                                           << samples_.back().value << "] at [@"
                                           << samples_.back().time.time_since_epoch().count() << "us]");
            return;
        }
        samples_.push_back(Sample{value, time});
        while (time - samples_.front().time > window_) {
            samples_.pop_front();
        }
    }

    // Selects the middle values of a copy; no full sort.
    boost::optional<T> Get() const override {
        if (samples_.empty()) {
            return boost::none;
        }
        if (samples_.size() == 1) {
            return samples_.front().value;
        }
        scratch_.clear();
        for (const Sample& sample : samples_) {
            scratch_.push_back(sample.value);
        }
        const size_t middle = scratch_.size() / 2;
        std::nth_element(scratch_.begin(), scratch_.begin() + middle, scratch_.end());
        const T upper = scratch_[middle];
        if (scratch_.size() % 2 == 1) {
            return upper;
        }
        const T lower = *std::max_element(scratch_.begin(), scratch_.begin() + middle);
        return (lower + upper) * 0.5;
    }

private:
    struct Sample {
        T value;
        TimePoint time;
    };

    const std::chrono::microseconds window_;
    std::deque<Sample> samples_;
    // Reused by Get, so a steady window allocates nothing once grown.
    mutable std::vector<T> scratch_;
};

}  // namespace math
}  // namespace tavrin
