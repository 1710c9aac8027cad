#pragma once

#include "Common/System/Checks.h"
#include "Common/Threading/Thread.h"

#include <string>
#include <thread>

namespace tavrin {
namespace threading {
namespace ProducerConsumerThreadPolicies {

// A full queue takes nothing and the producer gets a TavrinException; nothing is reported as dropped.
class OnOverflowFail {
public:
    template <typename T, typename TryPush, typename TryPopOne, typename OnOverflow, typename Pct>
    void TryPushAndHandleOverflow(T& item, const TryPush& tryPush, const TryPopOne& /*tryPopOne*/,
                                  const OnOverflow& /*onOverflow*/, const Pct* pct) const {
        std::string text;
        if (tryPush(item, &text)) {
            return;
        }
        const std::thread::id caller = std::this_thread::get_id();
        TAVRIN_FAIL("PCT queue overflow on [" << *pct << "] thread [" << Thread::GetThreadNameWithId(caller)
                                              << "] with threadId [" << Thread::IdAsPointer(caller) << "]");
    }
};

}  // namespace ProducerConsumerThreadPolicies
}  // namespace threading
}  // namespace tavrin
