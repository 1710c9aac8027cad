#pragma once

#include "Common/Environment/ITimeProvider.h"

namespace tavrin {
namespace environment {

// The system clocks; stateless, so one instance serves every thread.
class TimeProvider : public ITimeProvider {
public:
    std::time_t GetTime() const override;
    boost::posix_time::ptime GetPosixLocalTime() const override;
    boost::posix_time::ptime GetPosixUniversalTime() const override;
    SteadyClockTimePoint GetSteadyClockTimePoint() const override;
    SystemClockTimePoint GetSystemClockTimePoint() const override;
};

}  // namespace environment
}  // namespace tavrin
