#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace threading {

// What aggregate futures share: the steady clock that splits a time-out among the futures.
class AggregateFutureUtilities {
public:
    explicit AggregateFutureUtilities(std::shared_ptr<const environment::ITimeProvider> timeProvider)
        : timeProvider_(std::move(timeProvider)) {}

    environment::ITimeProvider::SteadyClockTimePoint Now() const { return timeProvider_->GetSteadyClockTimePoint(); }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace threading
}  // namespace tavrin
