#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Sets the media time of every non-control payload to the steady clock's now.
class PayloadTimeStampFromSteadyClockFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    PayloadTimeStampFromSteadyClockFilter(std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                          std::shared_ptr<const pipeline::PayloadFactory> payloadFactory);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
