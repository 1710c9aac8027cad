#pragma once

#include "Common/Generic/StatisticRecorderBase.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace tavrin {
namespace generic {

// Minimum, maximum, total and count of recorded values (durations or numbers). Not synchronised: the owner
// serialises recording and reading.
template <typename T>
class StatisticRecorder : public StatisticRecorderBase<T> {
public:
    StatisticRecorder() { StatisticRecorder::Reset(); }

    void Record(const T& value) {
        minimum_ = std::min(minimum_, value);
        maximum_ = std::max(maximum_, value);
        total_ += value;
        ++count_;
    }

    void Reset() override {
        minimum_ = Largest();
        maximum_ = Smallest();
        total_ = T{};
        count_ = 0;
    }

    // Not a number before anything was recorded.
    double GetAverage() const override { return static_cast<double>(Count(total_)) / static_cast<double>(count_); }

    const T& GetMinimum() const { return minimum_; }
    const T& GetMaximum() const { return maximum_; }
    const T& GetTotal() const { return total_; }
    uint64_t GetCount() const { return count_; }

private:
    template <typename U>
    struct IsDuration : std::false_type {};
    template <typename Rep, typename Period>
    struct IsDuration<std::chrono::duration<Rep, Period>> : std::true_type {};

    static T Largest() {
        if constexpr (IsDuration<T>::value) {
            return T::max();
        } else {
            return std::numeric_limits<T>::max();
        }
    }

    static T Smallest() {
        if constexpr (IsDuration<T>::value) {
            return T::min();
        } else {
            return std::numeric_limits<T>::lowest();
        }
    }

    static auto Count(const T& value) {
        if constexpr (IsDuration<T>::value) {
            return value.count();
        } else {
            return value;
        }
    }

    T minimum_;
    T maximum_;
    T total_;
    uint64_t count_ = 0;
};

}  // namespace generic
}  // namespace tavrin
