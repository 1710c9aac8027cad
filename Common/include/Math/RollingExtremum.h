#pragma once

#include "Common/Math/IRollingMaximum.h"
#include "Common/Math/IRollingMinimum.h"

#include <cmath>
#include <limits>

namespace tavrin {
namespace math {

// Exponentially smoothed extremum: a sample beyond the smoothed value (by Compare) replaces it,
// any other sample is blended in with the given weight.
template <typename T, typename Compare>
class RollingExtremum : public IRollingMaximum<T>, public IRollingMinimum<T> {
public:
    explicit RollingExtremum(double factor) : sampleWeight_(factor), previousValueWeight_(1.0 - factor) {}

    void Reset() override { hasValue_ = false; }

    T Add(T value) override {
        const double sample = static_cast<double>(value);
        if (!hasValue_) {
            currentValue_ = sample;
        } else {
            const double smoothed = previousValueWeight_ * currentValue_ + sampleWeight_ * sample;
            currentValue_ = Compare()(sample, smoothed) ? sample : smoothed;
        }
        hasValue_ = true;
        return RoundAndClamp(currentValue_);
    }

    boost::optional<T> GetMaximum() const override { return Current(); }
    boost::optional<T> GetMinimum() const override { return Current(); }

private:
    boost::optional<T> Current() const {
        return hasValue_ ? boost::optional<T>(RoundAndClamp(currentValue_)) : boost::none;
    }

    // Halves away from zero, clamped to the range of T.
    static T RoundAndClamp(double value) {
        const double rounded = std::round(value);
        if (rounded <= static_cast<double>(std::numeric_limits<T>::lowest())) {
            return std::numeric_limits<T>::lowest();
        }
        if (rounded >= static_cast<double>(std::numeric_limits<T>::max())) {
            return std::numeric_limits<T>::max();
        }
        return static_cast<T>(rounded);
    }

    double sampleWeight_;
    double previousValueWeight_;
    bool hasValue_ = false;
    double currentValue_ = 0.0;
};

}  // namespace math
}  // namespace tavrin
