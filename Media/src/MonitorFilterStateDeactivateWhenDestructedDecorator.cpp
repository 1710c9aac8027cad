/*
 * Ties deactivation of a monitor filter state to an object's lifetime: construction demands a
 * non-null state, and destruction calls Deactivate on it even if other owners still hold it.
 */
#include "Media/MonitorFilterStateDeactivateWhenDestructedDecorator.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {

namespace {

// Runs in the initializer list, ahead of the destructor's unconditional dereference.
const std::shared_ptr<IMonitorFilterState>& CheckedState(const std::shared_ptr<IMonitorFilterState>& state) {
    TAVRIN_CHECK(state != nullptr, "Monitor Filter State Decorator must take a NON-NULL shared ptr when constructed");
    return state;
}

}  // namespace

MonitorFilterStateDeactivateWhenDestructedDecorator::MonitorFilterStateDeactivateWhenDestructedDecorator(
    const std::shared_ptr<IMonitorFilterState>& state)
    : state_(CheckedState(state)) {}

MonitorFilterStateDeactivateWhenDestructedDecorator::~MonitorFilterStateDeactivateWhenDestructedDecorator() {
    state_->Deactivate();
}

}  // namespace media
}  // namespace tavrin
