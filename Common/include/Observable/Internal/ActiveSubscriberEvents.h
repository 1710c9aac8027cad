#pragma once

#include <cstdint>

namespace tavrin {
namespace observable {
namespace internal {

// The calls of subscriber adapters in progress on the calling thread, one entry per call: a disposing thread
// that is itself inside a call of the subscription must not wait for that call. A small per-thread vector
// serves as the multiset, so that recording a call allocates nothing once the thread has warmed up.
class ActiveSubscriberEvents {
public:
    static void Insert(const void* adapter);
    // Removes one entry of the adapter.
    static void Erase(const void* adapter);
    static int64_t Count(const void* adapter);
};

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
