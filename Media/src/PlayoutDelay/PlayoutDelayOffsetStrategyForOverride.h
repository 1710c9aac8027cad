#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"

#include <boost/optional.hpp>

#include <exception>
#include <memory>
#include <mutex>

namespace tavrin {
namespace media {
namespace playoutdelay {

// Follows the application's override: proposes it, and vetoes every evaluation while the offset
// already equals it.
class PlayoutDelayOffsetStrategyForOverride final : public IPlayoutDelayOffsetStrategy {
public:
    using OverrideObservable = observable::IObservable<boost::optional<std::chrono::milliseconds>, std::exception>;

    explicit PlayoutDelayOffsetStrategyForOverride(const std::shared_ptr<OverrideObservable>& overrides);
    ~PlayoutDelayOffsetStrategyForOverride() override;

    bool TryUpdateOffset(const environment::ITimeProvider::SteadyClockTimePoint& now,
                         const std::chrono::milliseconds& currentOffset, PlayoutDelayOffsetSource* source,
                         std::chrono::milliseconds* newOffset) override;

private:
    // Shared with the subscription, which may deliver on any thread.
    struct State {
        std::mutex mutex;
        boost::optional<std::chrono::milliseconds> value;
    };
    const std::shared_ptr<State> state_ = std::make_shared<State>();
    std::unique_ptr<disposable::IDisposable> subscription_;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
