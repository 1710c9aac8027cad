#include "Network/ShortTimeSlice.h"

#if defined(__linux__)
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#endif

namespace tavrin {
namespace network {
#if defined(__linux__) && defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
namespace {

// The kernel's scheduling attributes in their first published form: later fields (the utilization
// clamps) are neither read nor changed.
struct SchedulingAttributes {
    uint32_t size;
    uint32_t policy;
    uint64_t flags;
    int32_t nice;
    uint32_t priority;
    uint64_t runtime;
    uint64_t deadline;
    uint64_t period;
};
static_assert(sizeof(SchedulingAttributes) == 48, "the kernel's first version of its scheduling attributes");

constexpr uint64_t kResetOnFork = 0x01;

}  // namespace
#endif

bool ShortTimeSlice::RequestForCallingThread() {
#if defined(__linux__) && defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
    SchedulingAttributes attributes{};
    if (::syscall(SYS_sched_getattr, 0, &attributes, sizeof(attributes), 0) != 0 || attributes.policy != SCHED_OTHER) {
        return false;
    }
    // For the normal policy the kernel reads the runtime as the slice wanted; the nice value is kept.
    attributes.size = sizeof(attributes);
    attributes.flags &= kResetOnFork;
    attributes.runtime = static_cast<uint64_t>(std::chrono::nanoseconds(kSlice).count());
    attributes.deadline = 0;
    attributes.period = 0;
    return ::syscall(SYS_sched_setattr, 0, &attributes, 0) == 0;
#else
    return false;
#endif
}

void ShortTimeSlice::RequestOnceForCallingThread() {
    thread_local bool requested = false;
    if (!requested) {
        requested = true;
        RequestForCallingThread();
    }
}

}  // namespace network
}  // namespace tavrin
