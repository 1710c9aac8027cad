#include "Common/Threading/HandOverBurst.h"

namespace tavrin {
namespace threading {
namespace {

struct HandOverBurstState {
    size_t depth = 0;
    size_t count = 0;
    std::array<HandOverBurst::IReceiver*, HandOverBurst::kMaxReceivers> receivers{};
    std::array<std::weak_ptr<HandOverBurst::IReceiver>, HandOverBurst::kMaxReceivers> weakReceivers;
};

thread_local HandOverBurstState handOverBurst;

}  // namespace

HandOverBurst::Scope::Scope() {
    ++handOverBurst.depth;
}

HandOverBurst::Scope::~Scope() {
    // Out of the burst first: what a receiver hands over while it is told is not deferred again.
    if (--handOverBurst.depth == 0) {
        Flush();
    }
}

bool HandOverBurst::Defer(IReceiver& receiver) {
    HandOverBurstState& state = handOverBurst;
    if (state.depth == 0) {
        return false;
    }
    for (size_t index = 0; index < state.count; ++index) {
        if (state.receivers[index] == &receiver) {
            return true;
        }
    }
    if (state.count == kMaxReceivers) {
        return false;
    }
    state.receivers[state.count] = &receiver;
    state.weakReceivers[state.count] = receiver.GetWeakHandOverReceiver();
    ++state.count;
    return true;
}

void HandOverBurst::Flush() {
    HandOverBurstState& state = handOverBurst;
    const size_t count = state.count;
    if (count == 0) {
        return;
    }
    // A receiver may hand over again while it is told: it registers afresh, for the next flush.
    std::array<std::weak_ptr<IReceiver>, kMaxReceivers> pending;
    for (size_t index = 0; index < count; ++index) {
        pending[index] = std::move(state.weakReceivers[index]);
        state.weakReceivers[index].reset();
        state.receivers[index] = nullptr;
    }
    state.count = 0;
    for (size_t index = 0; index < count; ++index) {
        if (const auto receiver = pending[index].lock()) {
            receiver->OnHandOverBurstEnd();
        }
    }
}

}  // namespace threading
}  // namespace tavrin
