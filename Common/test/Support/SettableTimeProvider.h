/*
 * Keeps a steady and a system time as two microsecond counters and converts them to the type each
 * getter returns. Nothing here reads a real clock, so readings change only through Advance.
 */
#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <atomic>
#include <chrono>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace tavrin {
namespace test {

// A clock that moves only when told: the steady and the system clock both advance by Advance.
class SettableTimeProvider : public environment::ITimeProvider {
public:
    explicit SettableTimeProvider(int64_t steadyMicroseconds = 1000000000,
                                  int64_t systemMicroseconds = 1600000000000000)
        : steady_(steadyMicroseconds), system_(systemMicroseconds) {}

    // The counters are moved one after the other, so a concurrent reader can see the steady time
    // moved and the system time not yet.
    void Advance(std::chrono::microseconds step) {
        steady_ += step.count();
        system_ += step.count();
    }

    // Integer division drops the fraction: 1600000000999999 microseconds give 1600000000 seconds.
    std::time_t GetTime() const override { return static_cast<std::time_t>(system_.load() / 1000000); }
    // Local time equals UTC, so results don't depend on the time zone of the machine.
    boost::posix_time::ptime GetPosixLocalTime() const override { return GetPosixUniversalTime(); }
    boost::posix_time::ptime GetPosixUniversalTime() const override {
        return boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1)) +
               boost::posix_time::microseconds(system_.load());
    }
    SteadyClockTimePoint GetSteadyClockTimePoint() const override {
        return SteadyClockTimePoint(std::chrono::microseconds(steady_.load()));
    }
    SystemClockTimePoint GetSystemClockTimePoint() const override {
        return SystemClockTimePoint(std::chrono::microseconds(system_.load()));
    }

private:
    std::atomic<int64_t> steady_;
    std::atomic<int64_t> system_;
};

}  // namespace test
}  // namespace tavrin
