/*
 * Stamps a payload by the moment of the call, not by anything the payload carries, so asking twice
 * about one payload can give two different times.
 */
#pragma once

#include "Media/IPayloadInsertionTimeStampStrategy.h"

#include <memory>

namespace tavrin {
namespace media {

// Files every payload under the current steady-clock time.
class CurrentTimePayloadInsertionTimeStampStrategy final : public IPayloadInsertionTimeStampStrategy {
public:
    explicit CurrentTimePayloadInsertionTimeStampStrategy(
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
        : timeProvider_(timeProvider) {}

    // The payload is never read, so a null one is fine, and the optional comes back filled.
    boost::optional<environment::ITimeProvider::SteadyClockTimePoint> TryGetInsertionTimeStamp(
        const std::shared_ptr<const pipeline::Payload>& /*payload*/) const override {
        return timeProvider_->GetSteadyClockTimePoint();
    }

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
};

}  // namespace media
}  // namespace tavrin
