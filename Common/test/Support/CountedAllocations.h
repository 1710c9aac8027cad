#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace tavrin {
namespace test {

// The allocations of a test executable that includes CountingOperatorNew.h in one of its sources,
// counted since it started: in the whole process and on the calling thread.
class CountedAllocations {
public:
    static uint64_t InProcess() { return process_.load(std::memory_order_relaxed); }
    static uint64_t OnThisThread() { return thread_; }

    static void* Allocate(std::size_t size) noexcept {
        process_.fetch_add(1, std::memory_order_relaxed);
        ++thread_;
        return std::malloc(size == 0 ? 1 : size);
    }

private:
    static inline std::atomic<uint64_t> process_{0};
    static inline thread_local uint64_t thread_ = 0;
};

}  // namespace test
}  // namespace tavrin
