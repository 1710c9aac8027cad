/*
 * Ties a strategy chain to the calculation event. Construction builds the chain, and Initialize
 * then registers a handler that reaches the controller through a weak pointer. An event may first
 * replace the chain, then offers it the current bit rate; an accepted proposal is stored and
 * passed to the event handler. currentBitRate_ is therefore both the chain's input and its last
 * accepted output.
 */
#include "BitRate/BitRateController.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"

#include <chrono>
#include <exception>
#include <limits>

namespace tavrin {
namespace protocol {
namespace bitrate {

namespace {

constexpr std::chrono::seconds kFailureLogInterval{5};

// Runs in the constructor's initializer list, so a factory that is empty or throws ends
// construction before anything is registered.
std::shared_ptr<IBitRateStrategy> BuildChain(const BitRateController::StrategyFactory& factory) {
    if (!factory) {
        throw std::bad_function_call();
    }
    return factory();
}

}  // namespace

std::shared_ptr<BitRateController> BitRateController::CreateBitRateController(
    uint64_t initialBitRate, uint64_t unlimitedTmmbrBitRate,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, StrategyFactory&& strategyFactory,
    const std::shared_ptr<IBitRateCalculationEvent>& bitRateCalculationEvent,
    const std::shared_ptr<IBitRateControllerEventHandler>& eventHandler) {
    auto controller =
        std::make_shared<BitRateController>(initialBitRate, unlimitedTmmbrBitRate, timeProvider,
                                            std::move(strategyFactory), bitRateCalculationEvent, eventHandler);
    // Kept out of the constructor because shared_from_this works only once a shared_ptr owns the
    // object.
    controller->Initialize();
    return controller;
}

// strategy_ and currentBitRate_ are built from strategyFactory_ and timeProvider_, so those must
// stay declared before them in the header: members are initialised in declaration order.
BitRateController::BitRateController(uint64_t initialBitRate, uint64_t unlimitedTmmbrBitRate,
                                     std::shared_ptr<environment::ITimeProvider> timeProvider,
                                     StrategyFactory&& strategyFactory,
                                     std::shared_ptr<IBitRateCalculationEvent> bitRateCalculationEvent,
                                     std::shared_ptr<IBitRateControllerEventHandler> eventHandler)
    : unlimitedTmmbrBitRate_(unlimitedTmmbrBitRate),
      timeProvider_(std::move(timeProvider)),
      strategyFactory_(std::move(strategyFactory)),
      bitRateCalculationEvent_(std::move(bitRateCalculationEvent)),
      eventHandler_(std::move(eventHandler)),
      strategy_(BuildChain(strategyFactory_)),
      currentBitRate_{timeProvider_->GetSteadyClockTimePoint().time_since_epoch(), initialBitRate},
      lastStrategyResetTimestamp_(std::numeric_limits<int64_t>::min()) {}

BitRateController::~BitRateController() {
    // The chain goes first, then the registration.
    strategy_.reset();
    disposables_.Dispose();
}

void BitRateController::Initialize() {
    // Weak because the registration is disposed only in the destructor, which a strong pointer
    // held by the handler would keep from running.
    const std::weak_ptr<BitRateController> self = shared_from_this();
    disposables_.AddDisposable(bitRateCalculationEvent_->RegisterBitRateCalculationEventHandler(
        [self](const IBitRateCalculationEvent::BitRateCalculationData& data) {
            const std::shared_ptr<BitRateController> alive = self.lock();
            if (!alive) {
                return false;
            }
            alive->HandleBitRateCalculationEvent(data);
            return true;
        }));
}

void BitRateController::HandleBitRateCalculationEvent(const IBitRateCalculationEvent::BitRateCalculationData& data) {
    const BitRateSummary::TimedBitRate& tmmbr = data.Summary.MaximalTemporaryBitRate;
    // Strictly newer, so an unlimited TMMBR that stays in the summary rebuilds the chain once:
    // after a rebuild at timestamp 5000, the test 5000 < 5000 fails until a later one arrives.
    if (tmmbr.BitsPerSecond == unlimitedTmmbrBitRate_ && lastStrategyResetTimestamp_ < tmmbr.Timestamp.count()) {
        try {
            strategy_ = strategyFactory_();
            // Set only after the factory has returned, since an earlier store would suppress the
            // retry after a throw.
            lastStrategyResetTimestamp_ = tmmbr.Timestamp.count();
        } catch (const std::exception& exception) {
            // The old chain goes on; the next event tries again.
            TAVRIN_LOG_THROTTLED_SITE(logging::LoggerSingleton::singletonLogger_, Error, kFailureLogInterval)
                << "Failed to rebuild the bit rate strategy chain: " << exception.what();
        }
    }
    const std::chrono::microseconds now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
    BitRateSource source = BitRateSource::None;
    uint64_t bitRate = 0;
    try {
        // A veto or an exception leaves both time and value of currentBitRate_ alone, so the next
        // event is measured against the last accepted rate.
        if (!strategy_->TryUpdateBitRate(now, data.SenderSsrc, data.Summary, currentBitRate_, &source, &bitRate)) {
            return;
        }
    } catch (const std::exception& exception) {
        TAVRIN_LOG_THROTTLED_SITE(logging::LoggerSingleton::singletonLogger_, Error, kFailureLogInterval)
            << "Bit rate strategy failed for SSRC [" << data.SenderSsrc << "]: " << exception.what();
        return;
    }
    // Stored before the handler is called, so GetCurrentBitRate already gives the new rate there,
    // and the rate stands even if the handler throws.
    currentBitRate_ = BitRateValue{now, bitRate};
    try {
        eventHandler_->HandleBitRateChange(source, bitRate);
    } catch (const std::exception& exception) {
        TAVRIN_LOG_THROTTLED_SITE(logging::LoggerSingleton::singletonLogger_, Error, kFailureLogInterval)
            << "Bit rate handler failed on [" << source << "] [" << bitRate << "]: " << exception.what();
    }
}

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
