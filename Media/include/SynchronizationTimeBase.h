#pragma once

#include "Common/System/IPrintable.h"

#include <atomic>
#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {

// The steady-clock time point that stands for the NTP instant of the master stream's sender report,
// shared by a synchronisation service and its contexts. The service moves it in place from any
// thread, so every reader loads it at each use.
class SynchronizationTimeBase final : public system::IPrintable {
public:
    explicit SynchronizationTimeBase(int64_t timeBase) : timeBase_(timeBase) {}

    int64_t Get() const { return timeBase_.load(); }
    // Moves the time point; one writer at a time.
    void MoveBy(int64_t microseconds) const { timeBase_.store(timeBase_.load() + microseconds); }

    void Print(std::ostream* stream) const override { *stream << "SynchronizationTimeBase[@" << Get() << "us]"; }

private:
    mutable std::atomic<int64_t> timeBase_;
};

}  // namespace media
}  // namespace tavrin
