#pragma once

#include "Sdk/Facade/TavrinDate.h"

#include <chrono>

namespace tavrin {
namespace facade {

// A length of time in seconds.
class TavrinDuration {
public:
    TavrinDuration() = default;
    // The core's milliseconds, divided by 1000.
    explicit TavrinDuration(const std::chrono::milliseconds& cppDuration);
    explicit TavrinDuration(TavrinTimeInterval nsTimeInterval);

    TavrinTimeInterval seconds() const { return seconds_; }
    void setSeconds(TavrinTimeInterval seconds) { seconds_ = seconds; }

    // The seconds times 1000, truncated toward zero.
    std::chrono::milliseconds getCppMilliseconds() const;

private:
    TavrinTimeInterval seconds_ = 0;
};

}  // namespace facade
}  // namespace tavrin
