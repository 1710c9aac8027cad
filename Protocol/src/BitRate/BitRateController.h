#pragma once

#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Protocol/BitRate/BitRateValue.h"
#include "Protocol/BitRate/IBitRateCalculationEvent.h"
#include "Protocol/BitRate/IBitRateControllerEventHandler.h"
#include "Protocol/BitRate/IBitRateStrategy.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrin {
namespace protocol {
namespace bitrate {

// Decides one stream's bit rate: runs its strategy chain over every bit-rate calculation event and
// hands each accepted proposal, with its reason, to its handler. An unlimited TMMBR newer than the
// last one seen rebuilds the chain first. Calls arrive one at a time under the event's lock, so a
// strategy or handler that throws is caught and logged here: nothing escapes into the event.
class BitRateController : public disposable::IWrappableInDisposable,
                          public std::enable_shared_from_this<BitRateController> {
public:
    using StrategyFactory = std::function<std::shared_ptr<IBitRateStrategy>()>;

    // Registered on the event before it returns. Throws std::bad_function_call for an empty factory.
    static std::shared_ptr<BitRateController> CreateBitRateController(
        uint64_t initialBitRate, uint64_t unlimitedTmmbrBitRate,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider, StrategyFactory&& strategyFactory,
        const std::shared_ptr<IBitRateCalculationEvent>& bitRateCalculationEvent,
        const std::shared_ptr<IBitRateControllerEventHandler>& eventHandler);

    BitRateController(uint64_t initialBitRate, uint64_t unlimitedTmmbrBitRate,
                      std::shared_ptr<environment::ITimeProvider> timeProvider, StrategyFactory&& strategyFactory,
                      std::shared_ptr<IBitRateCalculationEvent> bitRateCalculationEvent,
                      std::shared_ptr<IBitRateControllerEventHandler> eventHandler);
    ~BitRateController() override;

    void Initialize();
    void HandleBitRateCalculationEvent(const IBitRateCalculationEvent::BitRateCalculationData& data);

    const BitRateValue& GetCurrentBitRate() const { return currentBitRate_; }

private:
    const uint64_t unlimitedTmmbrBitRate_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const StrategyFactory strategyFactory_;
    const std::shared_ptr<IBitRateCalculationEvent> bitRateCalculationEvent_;
    const std::shared_ptr<IBitRateControllerEventHandler> eventHandler_;
    disposable::DisposableList disposables_;
    std::shared_ptr<IBitRateStrategy> strategy_;
    BitRateValue currentBitRate_;
    int64_t lastStrategyResetTimestamp_;
};

}  // namespace bitrate
}  // namespace protocol
}  // namespace tavrin
