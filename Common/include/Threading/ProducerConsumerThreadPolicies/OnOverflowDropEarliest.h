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
        // A queue that stays full drops on every push: the text and the vector of the dropped item are
        // kept per thread and reused. A report that pushes into another full queue of the same item type
        // from inside its overflow listener uses space of its own.
        ReportSpace<T>& shared = SharedSpace<T>();
        ReportSpace<T> own;
        ReportSpace<T>& space = shared.inUse ? own : shared;
        space.inUse = true;
        space.text.clear();
        struct Release {
            ReportSpace<T>& space;
            ~Release() {
                space.oldest.clear();
                space.inUse = false;
            }
        } release{space};
        // One text for the whole call: under concurrent producers a retry may fail again, and the
        // next report then carries every reason.
        while (!tryPush(item, &space.text)) {
            if (!tryPopOne(&space.oldest)) {
                onOverflow(item, space.text);
                return;
            }
            onOverflow(space.oldest.front(), space.text);
            space.oldest.clear();
        }
    }

private:
    template <typename T>
    struct ReportSpace {
        std::string text;
        std::vector<T> oldest;
        bool inUse = false;
    };

    template <typename T>
    static ReportSpace<T>& SharedSpace() {
        thread_local ReportSpace<T> space;
        return space;
    }
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
