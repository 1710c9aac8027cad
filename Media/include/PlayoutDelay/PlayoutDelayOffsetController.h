#pragma once

#include "Media/PlayoutDelay/IPlayoutDelayOffsetStrategy.h"
#include "Media/PlayoutDelay/PlayoutDelayMode.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetSource.h"

#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ISubject.h"

#include <boost/optional.hpp>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>

namespace tavrin {
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace playoutdelay {

// Owns the playout delay offset of one media stream: every 100 ms (once started) one chain of rules
// proposes an offset, and each change is logged and published.
class PlayoutDelayOffsetController final : public disposable::IWrappableInDisposable {
public:
    using OffsetSubject = observable::ISubject<std::chrono::milliseconds, std::exception>;
    using OverrideSubject = observable::ISubject<boost::optional<std::chrono::milliseconds>, std::exception>;

    PlayoutDelayOffsetController(const std::shared_ptr<IPlayoutDelayOffsetStrategy>& strictStrategy,
                                 const std::shared_ptr<IPlayoutDelayOffsetStrategy>& adaptiveStrategy,
                                 const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                 const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                 const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                                 const std::shared_ptr<OverrideSubject>& overrideSubject,
                                 const std::shared_ptr<logging::Logger>& logger);
    ~PlayoutDelayOffsetController() override;

    // One evaluation; throws TavrinException for an unknown mode.
    void UpdatePlayoutDelayOffsetIfChanged(PlayoutDelayOffsetSource source);
    void SetMode(PlayoutDelayMode mode) { core_->mode.store(mode); }
    PlayoutDelayMode GetMode() const { return core_->mode.load(); }

    // Every applied offset, in milliseconds.
    const std::shared_ptr<OffsetSubject>& GetOffsetSubject() const { return core_->offsetSubject; }
    const std::shared_ptr<OverrideSubject>& GetOverrideSubject() const { return overrideSubject_; }
    // Created stopped; the owner starts it after the first evaluation.
    const std::shared_ptr<environment::ITimer>& GetTimer() const { return timer_; }

private:
    // What an evaluation needs; the timer's handler holds it weakly.
    struct Core {
        void Update(PlayoutDelayOffsetSource source);

        std::shared_ptr<IPlayoutDelayOffsetStrategy> strictStrategy;
        std::shared_ptr<IPlayoutDelayOffsetStrategy> adaptiveStrategy;
        std::shared_ptr<const environment::ITimeProvider> timeProvider;
        std::shared_ptr<logging::Logger> logger;
        std::shared_ptr<OffsetSubject> offsetSubject;
        std::chrono::milliseconds currentOffset{0};
        std::atomic<PlayoutDelayMode> mode{PlayoutDelayMode::Strict};
    };

    const std::shared_ptr<Core> core_;
    const std::shared_ptr<OverrideSubject> overrideSubject_;
    std::shared_ptr<environment::ITimer> timer_;
};

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
