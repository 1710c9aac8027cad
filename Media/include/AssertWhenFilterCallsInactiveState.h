#pragma once

#include "Common/System/Checks.h"
#include "Media/IMonitorFilterState.h"

#include <sstream>

namespace tavrin {
namespace media {

// The one check site of calls on inactive monitor states, so all states share its throttle.
class AssertWhenFilterCallsInactiveState final {
public:
    static void AssertIfStateIsInactive(const IMonitorFilterState& state, const char* function) {
        if (state.IsActive()) {
            return;
        }
        std::ostringstream printout;
        printout << state;
        TAVRIN_DEBUG_ASSERT(false, "function [" << function << "] of state [" << printout.str()
                                                << "] is called when the state is inactive");
    }
};

}  // namespace media
}  // namespace tavrin
