#pragma once

#include "Common/Environment/TimeProvider.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <atomic>
#include <chrono>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {

// The real clocks moved by a settable offset: waits still take real time, while a test can move
// "now" to see which time a stage reads.
class OffsetSteadyClock final : public environment::ITimeProvider {
public:
    void Advance(std::chrono::microseconds step) { offset_ += step.count(); }

    std::time_t GetTime() const override { return real_.GetTime(); }
    boost::posix_time::ptime GetPosixLocalTime() const override { return real_.GetPosixLocalTime(); }
    boost::posix_time::ptime GetPosixUniversalTime() const override { return real_.GetPosixUniversalTime(); }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override {
        return real_.GetSteadyClockTimePoint() + std::chrono::microseconds(offset_.load());
    }
    SystemClockTimePoint GetSystemClockTimePoint() const override { return real_.GetSystemClockTimePoint(); }

private:
    const environment::TimeProvider real_;
    std::atomic<int64_t> offset_{0};
};

}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
