/*
 * Turns the busy time of two measuring windows into a load per thread, capped at 1. The Record
 * methods keep just the latest busy time and tag of each window in atomics, and GetWorkloads
 * computes the loads from them when called. A nonzero thread count must be set before that, or a
 * debug assertion fires.
 */
#include "Common/Threading/WorkloadMeter.h"

#include "Common/System/Checks.h"

#include <algorithm>

namespace tavrin {
namespace threading {

WorkloadMeter::WorkloadMeter(const std::chrono::microseconds& firstWindow,
                             const std::chrono::microseconds& secondWindow)
    : firstWindow_(firstWindow), secondWindow_(secondWindow) {}

void WorkloadMeter::SetThreadCount(uint64_t threadCount) {
    threadCount_.store(threadCount);
}

void WorkloadMeter::RecordFirstWindow(uint64_t windowTag, const std::chrono::microseconds& busy) {
    firstBusyMicroseconds_.store(busy.count());
    firstWindowTag_.store(windowTag);
}

void WorkloadMeter::RecordSecondWindow(uint64_t windowTag, const std::chrono::microseconds& busy) {
    secondBusyMicroseconds_.store(busy.count());
    secondWindowTag_.store(windowTag);
}

std::map<std::chrono::microseconds, IWorkloadProvider::Workload> WorkloadMeter::GetWorkloads() const {
    const int64_t firstBusy = firstBusyMicroseconds_.load();
    const Workload first = GetWorkload(firstWindowTag_.load(), firstWindow_, firstBusy);
    const int64_t secondBusy = secondBusyMicroseconds_.load();
    const Workload second = GetWorkload(secondWindowTag_.load(), secondWindow_, secondBusy);

    std::map<std::chrono::microseconds, Workload> workloads;
    // The window length is the key: if both windows are equally long, the second emplace changes
    // nothing and the map holds one entry.
    workloads.emplace(firstWindow_, first);
    workloads.emplace(secondWindow_, second);
    return workloads;
}

IWorkloadProvider::Workload WorkloadMeter::GetWorkload(uint64_t windowTag, const std::chrono::microseconds& window,
                                                       const int64_t& busy) const {
    Workload workload;
    workload.windowTag = windowTag;
    const uint64_t threadCount = threadCount_.load();
    TAVRIN_DEBUG_ASSERT(threadCount != 0, "Attempting to calculate workload without any mapped threads");
    // Avoids dividing by zero; the load then stays as Workload initialises it.
    if (threadCount != 0 && window.count() > 0) {
        // For example, 1,500,000 busy microseconds in a window of 1,000,000 with 2 threads give
        // 0.75; 2,500,000 would give 1.25 and is cut to 1.
        const double load =
            static_cast<double>(busy) / static_cast<double>(window.count()) / static_cast<double>(threadCount);
        workload.load = std::min(load, 1.0);
    }
    return workload;
}

}  // namespace threading
}  // namespace tavrin
