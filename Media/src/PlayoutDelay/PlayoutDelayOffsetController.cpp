#include "Media/PlayoutDelay/PlayoutDelayOffsetController.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace playoutdelay {

PlayoutDelayOffsetController::PlayoutDelayOffsetController(
    const std::shared_ptr<IPlayoutDelayOffsetStrategy>& strictStrategy,
    const std::shared_ptr<IPlayoutDelayOffsetStrategy>& adaptiveStrategy,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<OverrideSubject>& overrideSubject, const std::shared_ptr<logging::Logger>& logger)
    : core_(std::make_shared<Core>()), overrideSubject_(overrideSubject) {
    core_->strictStrategy = strictStrategy;
    core_->adaptiveStrategy = adaptiveStrategy;
    core_->timeProvider = timeProvider;
    core_->logger = logger;
    core_->offsetSubject = observableFactory->CreateBehaviorSubject<std::chrono::milliseconds, std::exception>();
    timer_ = timerFactory->CreateTimer(std::chrono::microseconds(100000), std::chrono::microseconds(100000), "");
    const std::weak_ptr<Core> core = core_;
    timer_->RegisterTimeoutHandler([core](const std::shared_ptr<environment::ITimer>&) {
        if (const auto alive = core.lock()) {
            alive->Update(PlayoutDelayOffsetSource::None);
        }
    });
}

PlayoutDelayOffsetController::~PlayoutDelayOffsetController() {
    timer_->Stop();
}

void PlayoutDelayOffsetController::UpdatePlayoutDelayOffsetIfChanged(PlayoutDelayOffsetSource source) {
    core_->Update(source);
}

void PlayoutDelayOffsetController::Core::Update(PlayoutDelayOffsetSource source) {
    const auto now = timeProvider->GetSteadyClockTimePoint();
    PlayoutDelayOffsetSource evaluationSource = source;
    std::chrono::milliseconds proposed = currentOffset;
    const PlayoutDelayMode current = mode.load();
    TAVRIN_CHECK(current == PlayoutDelayMode::Adaptive || current == PlayoutDelayMode::Strict,
                 "Unknown mode [" << current << "]");
    IPlayoutDelayOffsetStrategy& chain = current == PlayoutDelayMode::Adaptive ? *adaptiveStrategy : *strictStrategy;
    if (chain.TryUpdateOffset(now, currentOffset, &evaluationSource, &proposed) && proposed != currentOffset) {
        currentOffset = proposed;
        TAVRIN_LOG(logger, Info) << "Playout delay offset has changed to [" << proposed.count() << "ms] due to ["
                                 << evaluationSource << "]";
        offsetSubject->OnNext(proposed);
    }
}

}  // namespace playoutdelay
}  // namespace media
}  // namespace tavrin
