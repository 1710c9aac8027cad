#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tavrin {
namespace container {

// A first-in first-out queue in one ring of slots that doubles when full and never shrinks, so that a
// queue which has reached its working size allocates nothing more. Not synchronised.
template <typename T>
class ItemRing {
public:
    ItemRing() = default;
    ItemRing(const ItemRing&) = delete;
    ItemRing& operator=(const ItemRing&) = delete;

    size_t Size() const { return count_; }
    bool IsEmpty() const { return count_ == 0; }
    // Slots held: items up to this many fit without growing.
    size_t Capacity() const { return slots_.size(); }

    // Grows, if need be, so that `slots` items fit.
    void Reserve(size_t slots) {
        if (slots_.size() >= slots) {
            return;
        }
        size_t grown = kInitialSlots;
        while (grown < slots) {
            grown *= 2;
        }
        Resize(grown);
    }

    void PushBack(T&& item) {
        if (count_ == slots_.size()) {
            Resize(std::max(kInitialSlots, slots_.size() * 2));
        }
        slots_[(head_ + count_) & (slots_.size() - 1)].emplace(std::move(item));
        ++count_;
    }

    // Moves up to `maximum` items from the front to the end of `out`, in queue order; returns how many.
    size_t PopFront(size_t maximum, std::vector<T>* out) {
        const size_t count = std::min(maximum, count_);
        for (size_t index = 0; index < count; ++index) {
            std::optional<T>& slot = slots_[head_];
            out->push_back(std::move(*slot));
            slot.reset();
            head_ = (head_ + 1) & (slots_.size() - 1);
        }
        count_ -= count;
        return count;
    }

    // Exchanges contents and storage.
    void Swap(ItemRing& other) {
        slots_.swap(other.slots_);
        std::swap(head_, other.head_);
        std::swap(count_, other.count_);
    }

private:
    static constexpr size_t kInitialSlots = 16;

    void Resize(size_t slots) {
        std::vector<std::optional<T>> grown(slots);
        for (size_t index = 0; index < count_; ++index) {
            std::optional<T>& slot = slots_[(head_ + index) & (slots_.size() - 1)];
            grown[index].emplace(std::move(*slot));
            slot.reset();
        }
        slots_.swap(grown);
        head_ = 0;
    }

    // A power of two in size, or empty.
    std::vector<std::optional<T>> slots_;
    size_t head_ = 0;
    size_t count_ = 0;
};

}  // namespace container
}  // namespace tavrin
