#pragma once

#include <string>
#include <vector>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {

// A full queue drops its oldest items, reporting each, until the new one fits; with nothing left to
// drop, the new item is reported as dropped.
class OnOverflowDropEarliest {
public:
    template <typename T, typename TryPush, typename TryPopOne, typename OnOverflow, typename Pct>
    void TryPushAndHandleOverflow(T& item, const TryPush& tryPush, const TryPopOne& tryPopOne,
                                  const OnOverflow& onOverflow, const Pct* /*pct*/) const {
        // One text for the whole call: under concurrent producers a retry may fail again, and the
        // next report then carries every reason.
        std::string text;
        std::vector<T> oldest;
        while (!tryPush(item, &text)) {
            if (!tryPopOne(&oldest)) {
                onOverflow(item, text);
                return;
            }
            onOverflow(oldest.front(), text);
            oldest.clear();
        }
    }
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
