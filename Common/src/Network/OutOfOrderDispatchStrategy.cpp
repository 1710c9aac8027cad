#include "Common/Network/OutOfOrderDispatchStrategy.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Network/DispatchStrategyUtilities.h"

#include <algorithm>
#include <cmath>

namespace tavrin {
namespace network {
namespace {

constexpr std::chrono::seconds kLogThrottleInterval{2};

}  // namespace

OutOfOrderDispatchStrategy::OutOfOrderDispatchStrategy(
    const std::shared_ptr<random::IRandomFloatGenerator>& decisionGenerator,
    const std::shared_ptr<random::IRandomFloatGenerator>& amountGenerator, float outOfOrderRate,
    const std::chrono::milliseconds& maxMillisecondsDelay, const std::shared_ptr<logging::Logger>& logger)
    : decisionGenerator_(decisionGenerator),
      amountGenerator_(amountGenerator),
      outOfOrderRate_(outOfOrderRate),
      maxMillisecondsDelay_(maxMillisecondsDelay.count()),
      logger_(logger) {
    DispatchStrategyUtilities::CheckRate(outOfOrderRate_, "Out-of-order rate");
    DispatchStrategyUtilities::CheckMilliseconds(maxMillisecondsDelay, "Out-of-order maximum delay");
    TAVRIN_CHECK(decisionGenerator_ != nullptr && amountGenerator_ != nullptr,
                 "An out-of-order strategy needs two random generators");
    TAVRIN_CHECK(logger_ != nullptr, "An out-of-order strategy needs a logger");
}

void OutOfOrderDispatchStrategy::Print(std::ostream* stream) const {
    *stream << "OutOfOrderDispatchStrategy[outOfOrderRate_= " << outOfOrderRate_
            << ", maxMillisecondsDelay_=" << maxMillisecondsDelay_ << "ms"
            << "]";
}

bool OutOfOrderDispatchStrategy::ShouldDispatchPacket(const std::shared_ptr<IDispatchablePacket>&,
                                                      std::chrono::microseconds* delay) {
    if (!(decisionGenerator_->GenerateRandomNumber() < outOfOrderRate_)) {
        return true;
    }
    const double amount = static_cast<double>(amountGenerator_->GenerateRandomNumber());
    // std::round takes halves away from zero. Kept within [0, maximum] whatever the generator's
    // range, so the delay is never negative and never overflows.
    const double rounded = std::round(amount * static_cast<double>(maxMillisecondsDelay_));
    const int64_t delayMilliseconds =
        std::isnan(rounded)
            ? 0
            : static_cast<int64_t>(std::clamp(rounded, 0.0, static_cast<double>(maxMillisecondsDelay_)));

    ++delayedPacketCount_;
    averageDelay_ +=
        (static_cast<double>(delayMilliseconds) - averageDelay_) / static_cast<double>(delayedPacketCount_);

    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, kLogThrottleInterval)
        << "Delaying packet by [" << delayMilliseconds << "ms"
        << "] ms, with average delay being [" << std::max<int64_t>(0, std::llround(averageDelay_)) << "] ms";

    DispatchStrategyUtilities::AddDelay(delay, std::chrono::milliseconds(delayMilliseconds));
    return true;
}

}  // namespace network
}  // namespace tavrin
