/*
 * Remembers the duration of the latest payload and reports it as the detected one, without
 * averaging.
 */
#pragma once

#include "Pipeline/IPayloadDurationDetectionStrategy.h"

#include <optional>

namespace tavrin {
namespace pipeline {

// Adopts each payload's own duration, whatever its value.
class TrivialPayloadDurationDetectionStrategy : public IPayloadDurationDetectionStrategy {
public:
    // The payload is dereferenced untested, so it must not be null.
    void UpdateDuration(const std::shared_ptr<const Payload>& payload) override {
        detectedDuration_ = payload->GetDuration();
    }
    // Empty until the first update. The reference is to the member, so later updates show through
    // it.
    const std::optional<Payload::Duration>& TryGetCurrentlyDetectedPayloadDuration() const override {
        return detectedDuration_;
    }

private:
    std::optional<Payload::Duration> detectedDuration_;
};

}  // namespace pipeline
}  // namespace tavrin
