#pragma once

#include "Pipeline/IPayloadDurationDetectionStrategy.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// Gives payloads of one media type that lack a duration (0, negative or unset) the duration the
// strategy detected; of the packets of a video frame only the last one receives it.
class PayloadDurationInsertingFilter : public ISharedPayloadFilter {
public:
    PayloadDurationInsertingFilter(MediaType expectedMediaType,
                                   std::shared_ptr<IPayloadDurationDetectionStrategy> strategy,
                                   std::shared_ptr<const PayloadFactory> payloadFactory)
        : expectedMediaType_(expectedMediaType),
          strategy_(std::move(strategy)),
          payloadFactory_(std::move(payloadFactory)) {}

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override {
        *stream << "PayloadDurationInsertingFilter[expectedMediaType=" << expectedMediaType_ << "]";
    }

private:
    const MediaType expectedMediaType_;
    const std::shared_ptr<IPayloadDurationDetectionStrategy> strategy_;
    const std::shared_ptr<const PayloadFactory> payloadFactory_;
};

}  // namespace pipeline
}  // namespace tavrin
