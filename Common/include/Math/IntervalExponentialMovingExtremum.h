/*
 * Tracks one value and serves it through both the minimum and the maximum interface; Compare
 * decides which of the two it really is, for example std::less for a minimum. Add does all the
 * work, using the time of the previous call, and both getters return the same result.
 */
#pragma once

#include "Common/Math/IIntervalExponentialMovingMaximum.h"
#include "Common/Math/IIntervalExponentialMovingMinimum.h"
#include "Common/System/Checks.h"

#include <chrono>
#include <cmath>

namespace tavrin {
namespace math {

// An extremum that takes a sample beyond it (by Compare) at once and otherwise closes the given
// fraction of its gap to the sample per interval of time since the previous sample. Not locked.
template <typename T, typename Compare>
class IntervalExponentialMovingExtremum final : public IIntervalExponentialMovingMinimum<T>,
                                                public IIntervalExponentialMovingMaximum<T> {
public:
    using TimePoint = typename IIntervalExponentialMovingMinimum<T>::TimePoint;

    IntervalExponentialMovingExtremum(double decay, std::chrono::microseconds interval)
        : decay_(decay), interval_(interval) {}

    // One override satisfies both base interfaces, as does Add.
    void Reset() override { tracked_ = boost::none; }

    T Add(T value, const TimePoint& time) override {
        if (!tracked_) {
            tracked_ = value;
            previous_ = time;
            return value;
        }
        int64_t elapsed = (time - previous_).count();
        if (elapsed < 0) {
            TAVRIN_DEBUG_ASSERT(false, "The current time ["
                                           << time.time_since_epoch().count()
                                           << "] needs to be greater than or equal to the previous time ["
                                           << previous_.time_since_epoch().count() << "]");
            // With no time elapsed the weight is 1 and the candidate equals the tracked value, but
            // a sample beyond it is still taken.
            elapsed = 0;
        }
        // This is the share the old value keeps. Decay 0.25, tracked 100, sample 200, one interval
        // later: 0.25 * 200 + 0.75 * 100 = 125.
        const double weight =
            std::pow(1.0 - decay_, static_cast<double>(elapsed) / static_cast<double>(interval_.count()));
        const double candidate = (1.0 - weight) * value + weight * *tracked_;
        // For a minimum, sample 200 is not below 125, so 125 is kept; a sample of 50 is below its
        // candidate 87.5 and replaces the value outright.
        tracked_ = Compare()(value, candidate) ? value : static_cast<T>(candidate);
        previous_ = time;
        return *tracked_;
    }

    boost::optional<T> GetMinimum() const override { return tracked_; }
    boost::optional<T> GetMaximum() const override { return tracked_; }

private:
    const double decay_;
    const std::chrono::microseconds interval_;
    boost::optional<T> tracked_;
    TimePoint previous_{};
};

}  // namespace math
}  // namespace tavrin
