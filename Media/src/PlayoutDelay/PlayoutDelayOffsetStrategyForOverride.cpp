/*
 * Caches the latest value from the override observable and answers offset evaluations from that
 * cache. The delivering and the evaluating thread meet at the mutex in the shared state, which is
 * held just long enough to copy the value.
 */
#include "PlayoutDelayOffsetStrategyForOverride.h"

namespace tavrin {
namespace media {
namespace playoutdelay {

PlayoutDelayOffsetStrategyForOverride::PlayoutDelayOffsetStrategyForOverride(
    const std::shared_ptr<OverrideObservable>& overrides) {
    // The callback holds the state weakly, so a delivery that arrives after destruction finds
    // nothing to lock and is dropped.
    const std::weak_ptr<State> state = state_;
    subscription_ = overrides->Subscribe(
        OverrideObservable::SubscriberType([state](const boost::optional<std::chrono::milliseconds>& value) {
            if (const auto alive = state.lock()) {
                std::lock_guard<std::mutex> lock(alive->mutex);
                alive->value = value;
            }
        }));
}

PlayoutDelayOffsetStrategyForOverride::~PlayoutDelayOffsetStrategyForOverride() {
    if (subscription_) {
        subscription_->Dispose();
    }
}

bool PlayoutDelayOffsetStrategyForOverride::TryUpdateOffset(
    const environment::ITimeProvider::SteadyClockTimePoint& /*now*/, const std::chrono::milliseconds& currentOffset,
    PlayoutDelayOffsetSource* source, std::chrono::milliseconds* newOffset) {
    boost::optional<std::chrono::milliseconds> value;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        value = state_->value;
    }
    if (!value) {
        // No override is set: the proposal stays as it came in.
        return true;
    }
    if (*value == currentOffset) {
        return false;
    }
    *newOffset = *value;
    // A PreStart source keeps its label although the offset is replaced.
    if (*source != PlayoutDelayOffsetSource::PreStart) {
        *source = PlayoutDelayOffsetSource::Override;
    }
    return true;
}

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
