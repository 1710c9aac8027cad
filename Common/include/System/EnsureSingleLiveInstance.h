#pragma once

#include "Common/System/Checks.h"

#include <atomic>
#include <cstdint>
#include <typeinfo>

#include <boost/core/demangle.hpp>

namespace tavrin {
namespace system {

// Base of classes of which at most one object may be alive in the process at any time. The check
// is per class and runs before the members of the derived class are built.
template <typename T>
class EnsureSingleLiveInstance {
public:
    EnsureSingleLiveInstance() {
        const int32_t previous = instanceCount_.fetch_add(1, std::memory_order_acq_rel);
        if (previous != 0) {
            instanceCount_.fetch_sub(1, std::memory_order_acq_rel);
            TAVRIN_FAIL("Class of type [" << boost::core::demangle(typeid(T).name())
                                          << "] should only ever have a single live instance but found [" << previous
                                          << "] live instances.");
        }
    }

    EnsureSingleLiveInstance(const EnsureSingleLiveInstance&) = delete;
    EnsureSingleLiveInstance& operator=(const EnsureSingleLiveInstance&) = delete;

    ~EnsureSingleLiveInstance() { instanceCount_.fetch_sub(1, std::memory_order_acq_rel); }

    static int32_t GetLiveInstanceCount() { return instanceCount_.load(std::memory_order_acquire); }

private:
    static std::atomic<int32_t> instanceCount_;
};

template <typename T>
std::atomic<int32_t> EnsureSingleLiveInstance<T>::instanceCount_{0};

}  // namespace system
}  // namespace tavrin
