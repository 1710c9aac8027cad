#pragma once

#include "Sdk/Facade/TavrinDate.h"

#include <chrono>
#include <cstdint>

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

    // Seconds times 1000, truncated toward zero; saturated past the 64-bit range, 0 for NaN.
    static int64_t toMilliseconds(TavrinTimeInterval seconds);

private:
    TavrinTimeInterval seconds_ = 0;
};

}  // namespace facade
}  // namespace tavrin
