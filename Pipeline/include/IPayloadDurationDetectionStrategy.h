#pragma once

#include "Payload.h"

#include <memory>
#include <optional>

namespace tavrin {
namespace pipeline {

// Watches payloads and offers the duration it currently believes in.
class IPayloadDurationDetectionStrategy {
public:
    virtual ~IPayloadDurationDetectionStrategy() = default;

    virtual void UpdateDuration(const std::shared_ptr<const Payload>& payload) = 0;
    // Empty while nothing has been detected.
    virtual const std::optional<Payload::Duration>& TryGetCurrentlyDetectedPayloadDuration() const = 0;
};

}  // namespace pipeline
}  // namespace tavrin
