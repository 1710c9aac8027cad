#pragma once

namespace tavrin {
namespace generic {

template <typename T>
class StatisticRecorderBase {
public:
    virtual ~StatisticRecorderBase() = default;

    virtual void Reset() = 0;
    virtual double GetAverage() const = 0;
};

}  // namespace generic
}  // namespace tavrin
