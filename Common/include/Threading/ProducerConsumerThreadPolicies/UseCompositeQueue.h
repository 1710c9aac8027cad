#pragma once

#include "Common/System/IPrintable.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {

// Two containers behind one selector: while both hold items, batches alternate between them,
// the primary first. Each inner container applies its own overflow policy.
template <typename T, typename Primary, typename Secondary>
class UseCompositeQueue : public system::IPrintable {
public:
    // True sends an item to the secondary container.
    using Selector = std::function<bool(const T&)>;

    UseCompositeQueue(std::shared_ptr<Primary> primary, std::shared_ptr<Secondary> secondary, Selector selector)
        : primary_(std::move(primary)), secondary_(std::move(secondary)), selector_(std::move(selector)) {}

    template <typename Item, typename OnOverflow, typename Pct>
    void Push(Item&& item, const OnOverflow& onOverflow, const Pct* pct, std::mutex* mutex) {
        if (selector_(item)) {
            secondary_->Push(std::forward<Item>(item), onOverflow, pct, mutex);
        } else {
            primary_->Push(std::forward<Item>(item), onOverflow, pct, mutex);
        }
    }

    // Used by the consumer thread only.
    bool TryPop(std::vector<T>* batch, std::mutex* mutex, size_t maximum) {
        const bool popped =
            primaryFirst_ ? (primary_->TryPop(batch, mutex, maximum) || secondary_->TryPop(batch, mutex, maximum))
                          : (secondary_->TryPop(batch, mutex, maximum) || primary_->TryPop(batch, mutex, maximum));
        if (popped) {
            primaryFirst_ = !primaryFirst_;
        }
        return popped;
    }

    void Clear(std::mutex* mutex) {
        primary_->Clear(mutex);
        secondary_->Clear(mutex);
    }

    // Called with the mutex held.
    bool IsEmpty() const { return primary_->IsEmpty() && secondary_->IsEmpty(); }

    void Print(std::ostream* stream) const override {
        *stream << "UseCompositeQueue[primaryQ=" << *primary_ << ", secondaryQ=" << *secondary_ << "]";
    }

private:
    const std::shared_ptr<Primary> primary_;
    const std::shared_ptr<Secondary> secondary_;
    const Selector selector_;
    bool primaryFirst_ = true;
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
