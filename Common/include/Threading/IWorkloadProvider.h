#pragma once

#include <chrono>
#include <cstdint>
#include <map>

namespace tavrin {
namespace threading {

// Reports the load of a group of threads over its measuring windows.
class IWorkloadProvider {
public:
    struct Workload {
        uint64_t windowTag = 0;
        // Share of the window the mapped threads were busy, 0.0 to 1.0.
        double load = 0.0;
    };

    virtual ~IWorkloadProvider() = default;

    // One entry per window length, ordered by length.
    virtual std::map<std::chrono::microseconds, Workload> GetWorkloads() const = 0;
};

}  // namespace threading
}  // namespace tavrin
