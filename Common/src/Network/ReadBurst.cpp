/*
 * Collects, per thread, the wakers put off during a burst and runs them when the outermost scope
 * closes. The list is thread-local, so it needs no lock. DeferWaking fills it; the scope's
 * destructor empties it before waking, and skips wakers destroyed in the meantime.
 */
#include "Network/ReadBurst.h"

namespace tavrin {
namespace network {
namespace {

struct BurstState {
    size_t depth = 0;
    size_t count = 0;
    // Compared by address only and never dereferenced; the wake-up goes through the weak pointer
    // at the same index.
    std::array<ReadBurst::IWaker*, ReadBurst::kMaxWakers> wakers{};
    std::array<std::weak_ptr<ReadBurst::IWaker>, ReadBurst::kMaxWakers> weakWakers;
};

thread_local BurstState burst;

}  // namespace

ReadBurst::Scope::Scope() {
    ++burst.depth;
}

ReadBurst::Scope::~Scope() {
    if (--burst.depth != 0) {
        return;
    }
    // A waker may start a burst of its own on this thread: it finds the state empty.
    std::array<std::weak_ptr<IWaker>, kMaxWakers> pending;
    const size_t count = burst.count;
    for (size_t index = 0; index < count; ++index) {
        pending[index] = std::move(burst.weakWakers[index]);
        burst.weakWakers[index].reset();
        burst.wakers[index] = nullptr;
    }
    burst.count = 0;
    for (size_t index = 0; index < count; ++index) {
        if (const auto waker = pending[index].lock()) {
            waker->WakeAfterReadBurst();
        }
    }
}

bool ReadBurst::DeferWaking(IWaker* waker, const std::weak_ptr<IWaker>& weakWaker) {
    if (burst.depth == 0) {
        return false;
    }
    for (size_t index = 0; index < burst.count; ++index) {
        if (burst.wakers[index] == waker) {
            return true;
        }
    }
    // Wakers already listed were found above, so this turns away a fifth distinct one, which must
    // wake at once.
    if (burst.count == kMaxWakers) {
        return false;
    }
    burst.wakers[burst.count] = waker;
    burst.weakWakers[burst.count] = weakWaker;
    ++burst.count;
    return true;
}

}  // namespace network
}  // namespace tavrin
