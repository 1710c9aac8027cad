#include "Common/Observable/Internal/ActiveSubscriberEvents.h"

#include <algorithm>
#include <vector>

namespace tavrin {
namespace observable {
namespace internal {
namespace {

thread_local std::vector<const void*> activeSubscriberEventsOnCurrentThread_;

}  // namespace

void ActiveSubscriberEvents::Insert(const void* adapter) {
    activeSubscriberEventsOnCurrentThread_.push_back(adapter);
}

void ActiveSubscriberEvents::Erase(const void* adapter) {
    auto& events = activeSubscriberEventsOnCurrentThread_;
    // Calls nest, so the entry to remove is nearly always the last one.
    const auto found = std::find(events.rbegin(), events.rend(), adapter);
    if (found != events.rend()) {
        events.erase(std::next(found).base());
    }
}

int64_t ActiveSubscriberEvents::Count(const void* adapter) {
    const auto& events = activeSubscriberEventsOnCurrentThread_;
    return std::count(events.begin(), events.end(), adapter);
}

}  // namespace internal
}  // namespace observable
}  // namespace tavrin
