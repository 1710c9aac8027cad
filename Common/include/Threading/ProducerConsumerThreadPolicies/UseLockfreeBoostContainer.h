#pragma once

#include "Common/System/IPrintable.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <boost/lockfree/spsc_queue.hpp>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {

// Selects Boost.Lockfree's single-producer single-consumer ring.
struct BoostSpscQueue {};

// A ring of a fixed capacity that takes no lock: exactly one producer thread and one consumer
// thread. A full ring reports overflow with an empty text.
template <typename T, typename OverflowPolicy, typename RingType = BoostSpscQueue>
class UseLockfreeBoostContainer : public system::IPrintable {
public:
    // Boost keeps one slot free to tell full from empty: `capacity` items fit.
    explicit UseLockfreeBoostContainer(size_t capacity) : capacity_(capacity), ring_(capacity) {}

    template <typename OnOverflow, typename Pct>
    void Push(T&& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* /*mutex*/) {
        PushItem(item, onOverflow, pct);
    }

    template <typename OnOverflow, typename Pct>
    void Push(const T& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* /*mutex*/) {
        T copy(item);
        PushItem(copy, onOverflow, pct);
    }

    bool TryPop(std::vector<T>* batch, std::mutex* /*mutex*/, size_t maximum) {
        batch->clear();
        const size_t count = std::min(maximum, ring_.read_available());
        batch->reserve(count);
        for (size_t index = 0; index < count; ++index) {
            ring_.consume_one([batch](T& item) { batch->push_back(std::move(item)); });
        }
        return count > 0;
    }

    void Clear(std::mutex* /*mutex*/) {
        ring_.consume_all([](T&) {});
    }

    bool IsEmpty() const { return ring_.read_available() == 0; }

    void Print(std::ostream* stream) const override {
        *stream << "UseLockfreeBoostContainer[Size=" << ring_.read_available() << "/" << capacity_ << "]";
    }

private:
    template <typename OnOverflow, typename Pct>
    void PushItem(T& item, const OnOverflow& onOverflow, const Pct* pct) {
        const auto tryPush = [this](T& candidate, std::string* /*errorText*/) {
            return ring_.push(std::move(candidate));
        };
        const auto tryPopOne = [this](std::vector<T>* out) { return TryPop(out, nullptr, 1); };
        OverflowPolicy().TryPushAndHandleOverflow(item, tryPush, tryPopOne, onOverflow, pct);
    }

    const uint64_t capacity_;
    mutable boost::lockfree::spsc_queue<T> ring_;
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
