/*
 * Sends each payload to the sink once: the same object if its duration is already zero, otherwise
 * one rebuilt from it with duration 0.
 */
#pragma once

#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Clears the duration of every payload.
class PayloadDurationZeroingFilter : public ISharedPayloadFilter {
public:
    explicit PayloadDurationZeroingFilter(std::shared_ptr<const PayloadFactory> payloadFactory)
        : payloadFactory_(std::move(payloadFactory)) {}

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override {
        // Skips building a new payload when there is nothing to clear; a negative duration counts
        // as nonzero, so -1 is rebuilt as 0.
        if (payload->GetDuration().count() == 0) {
            sink(payload);
            return;
        }
        sink(PayloadBuilder(payload).WithDuration(Payload::Duration(0)).BuildPayloadWithMoving());
    }

    void Print(std::ostream* stream) const override { *stream << "PayloadDurationZeroingFilter[]"; }

private:
    const std::shared_ptr<const PayloadFactory> payloadFactory_;
};

}  // namespace pipeline
}  // namespace tavrin
