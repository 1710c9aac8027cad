#pragma once

#include <string>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {

// A full queue keeps what it holds; the new item is reported as dropped.
class OnOverflowDropLatest {
public:
    template <typename T, typename TryPush, typename TryPopOne, typename OnOverflow, typename Pct>
    void TryPushAndHandleOverflow(T& item, const TryPush& tryPush, const TryPopOne& /*tryPopOne*/,
                                  const OnOverflow& onOverflow, const Pct* /*pct*/) const {
        std::string text;
        if (tryPush(item, &text)) {
            return;
        }
        onOverflow(item, text);
    }
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
