#pragma once

#include "Pipeline/IPayloadDurationDetectionStrategy.h"

#include <cstdint>
#include <optional>

namespace tavrin {
namespace pipeline {

// The most recent positive time-stamp step between two payloads with consecutive sequence numbers.
class PredecessorBasedPayloadDurationDetectionStrategy : public IPayloadDurationDetectionStrategy {
public:
    void UpdateDuration(const std::shared_ptr<const Payload>& payload) override;
    const std::optional<Payload::Duration>& TryGetCurrentlyDetectedPayloadDuration() const override {
        return detectedDuration_;
    }

private:
    std::optional<Payload::Duration> detectedDuration_;
    std::optional<uint64_t> lastSequenceNumber_;
    std::optional<Payload::TimeStamp> lastTimeStamp_;
};

}  // namespace pipeline
}  // namespace tavrin
