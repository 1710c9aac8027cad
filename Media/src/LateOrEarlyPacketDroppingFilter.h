#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/IObservable.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

namespace tavrin {
namespace media {

// Drops media payloads that are due more than the maximum lag ago or more than the maximum lead
// ahead of the steady clock; both limits follow their observables. Control payloads always pass.
class LateOrEarlyPacketDroppingFilter final : public pipeline::ISharedPayloadFilter {
public:
    using DurationObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    LateOrEarlyPacketDroppingFilter(const std::shared_ptr<DurationObservable>& maxPlaybackTimeLead,
                                    const std::shared_ptr<DurationObservable>& maxPlaybackTimeLag,
                                    const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                                    const std::shared_ptr<logging::Logger>& logger);
    ~LateOrEarlyPacketDroppingFilter() override;

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    // Shared with the subscriptions, which may deliver on any thread and never outlive the filter.
    struct Limits {
        std::atomic<int64_t> maxPlaybackTimeLead{0};
        std::atomic<int64_t> maxPlaybackTimeLag{0};
    };

    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<Limits> limits_;
    std::unique_ptr<disposable::IDisposable> leadSubscription_;
    std::unique_ptr<disposable::IDisposable> lagSubscription_;
};

}  // namespace media
}  // namespace tavrin
