#pragma once

#include "Common/Threading/ThreadsafeDispatcher.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace tavrin {
namespace webrtc {

// Dispatches work for the thread-dispatched stream decorators, which sit on the RTP receive path:
// a dispatcher that refuses work (a full queue whose policy is to fail) must not throw into the
// publisher. The work is dropped, counted and reported in a throttled warning instead.
class DroppingDispatch {
public:
    static void Dispatch(threading::ThreadsafeDispatcher& dispatcher, std::function<void()>&& work,
                         const char* description, std::atomic<uint64_t>& droppedCount);
};

}  // namespace webrtc
}  // namespace tavrin
