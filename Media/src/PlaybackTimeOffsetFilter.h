#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Observable/IObservable.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>

namespace tavrin {
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {

// Adds the pipeline's playout delay (whole milliseconds of the observable's microseconds) to each
// media payload's playback time; with no delay the payload passes as it is.
class PlaybackTimeOffsetFilter final : public pipeline::ISharedPayloadFilter {
public:
    using DelayObservable = observable::IObservable<std::chrono::microseconds, std::exception>;

    PlaybackTimeOffsetFilter(const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                             const std::shared_ptr<DelayObservable>& playoutDelay);
    ~PlaybackTimeOffsetFilter() override;

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    // Shared with the subscription, which may deliver on any thread.
    const std::shared_ptr<std::atomic<int64_t>> offset_;  // milliseconds
    std::unique_ptr<disposable::IDisposable> offsetSubscription_;
};

}  // namespace media
}  // namespace tavrin
