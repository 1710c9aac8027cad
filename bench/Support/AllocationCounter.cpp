/*
 * Replaces the plain and nothrow global operator new so that each call raises one process-wide
 * counter before taking memory from malloc; the matching deletes return it with free. An
 * AllocationScope notes the counter when built and reports the growth when destroyed, so
 * allocations by other threads in between are included.
 */
#include "Support/AllocationCounter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> allocationCount{0};

void* CountedAllocate(std::size_t size) {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like exhaustion here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
    return CountedAllocate(size);
}
void* operator new[](std::size_t size) {
    return CountedAllocate(size);
}
// The nothrow forms (std::stable_sort's temporary buffer takes one) must come from the same heap as
// the deletes below.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // Counted here instead of through CountedAllocate, which throws on failure; this form has to
    // return null.
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tavrin {
namespace bench {

uint64_t AllocationCount() {
    return allocationCount.load(std::memory_order_relaxed);
}

AllocationScope::AllocationScope(benchmark::State& state) : state_(state), start_(AllocationCount()) {}

AllocationScope::~AllocationScope() {
    const double allocations = static_cast<double>(AllocationCount() - start_);
    // kAvgIterations divides by the iterations run: 3000 allocations over 1000 iterations are
    // reported as 3.
    state_.counters["allocs/iter"] = benchmark::Counter(allocations, benchmark::Counter::kAvgIterations);
}

}  // namespace bench
}  // namespace tavrin
