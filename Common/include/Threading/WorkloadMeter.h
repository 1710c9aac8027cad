#pragma once

#include "Common/Threading/IWorkloadProvider.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>

namespace tavrin {
namespace threading {

// Turns the busy time of a group of threads over two measuring windows into loads between 0 and 1.
// Whoever measures maps its threads and records each window's busy time when the window ends.
class WorkloadMeter : public IWorkloadProvider {
public:
    WorkloadMeter(const std::chrono::microseconds& firstWindow, const std::chrono::microseconds& secondWindow);

    void SetThreadCount(uint64_t threadCount);
    void RecordFirstWindow(uint64_t windowTag, const std::chrono::microseconds& busy);
    void RecordSecondWindow(uint64_t windowTag, const std::chrono::microseconds& busy);

    // When both windows have the same length, only the first window's entry.
    std::map<std::chrono::microseconds, Workload> GetWorkloads() const override;

    Workload GetWorkload(uint64_t windowTag, const std::chrono::microseconds& window, const int64_t& busy) const;

private:
    const std::chrono::microseconds firstWindow_;
    const std::chrono::microseconds secondWindow_;
    std::atomic<uint64_t> threadCount_{0};
    std::atomic<int64_t> firstBusyMicroseconds_{0};
    std::atomic<int64_t> secondBusyMicroseconds_{0};
    std::atomic<uint64_t> firstWindowTag_{0};
    std::atomic<uint64_t> secondWindowTag_{0};
};

}  // namespace threading
}  // namespace tavrin
