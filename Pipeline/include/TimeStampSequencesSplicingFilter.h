#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {

// Turns the runs of one stream, whose media time stamps may restart or jump back between runs, into
// one time line that never goes back: inside a run a running offset is added; a new run (the time
// stamp went back, or a start was forced) continues one positive step after the previous run, and a
// TimeStampSequenceStart control payload goes ahead of each run's first payload.
//
// ApplyFilter runs on one thread (checked when asked for); the forced start may come from any thread.
class TimeStampSequencesSplicingFilter : public ISharedPayloadFilter {
public:
    static constexpr std::chrono::seconds kLogInterval{2};

    TimeStampSequencesSplicingFilter(std::shared_ptr<const PayloadFactory> payloadFactory,
                                     std::shared_ptr<const ControlPacketFactory> controlPacketFactory,
                                     std::shared_ptr<logging::Logger> logger,
                                     const PayloadIdentifier& expectedIdentifier, bool enableThreadAsserter);

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void ForceTimeStampSequenceStartOnNextPayload();
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const PayloadFactory> payloadFactory_;
    const std::shared_ptr<const ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const PayloadIdentifier expectedIdentifier_;
    const bool enableThreadAsserter_;
    tavrin::threading::ThreadAsserter threadAsserter_;

    std::optional<int64_t> LoadLastMediaTimestamp() const;
    void StoreLastMediaTimestamp(int64_t value);

    std::optional<uint64_t> lastSequenceNumber_;
    // Written by ApplyFilter only; atomic because the printer may run on the thread forcing a start.
    std::atomic<bool> hasLastMediaTimestamp_{false};
    std::atomic<int64_t> lastMediaTimestamp_{0};
    std::atomic<int64_t> lastTimeStampPositiveDelta_{0};
    std::atomic<int64_t> timeStampOffset_{0};
    std::atomic<bool> forceStart_{false};
};

}  // namespace pipeline
}  // namespace tavrin
