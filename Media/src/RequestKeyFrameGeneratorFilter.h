#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {

// Turns key-frame requests into a fixed rhythm: swallows incoming "RequestKeyFrame" control
// payloads and sends one of its own ahead of the next video payload once a period has passed.
class RequestKeyFrameGeneratorFilter final : public pipeline::ISharedPayloadFilter {
public:
    RequestKeyFrameGeneratorFilter(const std::chrono::microseconds& period,
                                   const std::shared_ptr<pipeline::ControlPacketFactory>& controlPacketFactory,
                                   const std::shared_ptr<environment::ITimeProvider>& timeProvider)
        : period_(period), controlPacketFactory_(controlPacketFactory), timeProvider_(timeProvider) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::chrono::microseconds period_;
    const std::shared_ptr<pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    // Steady clock, microseconds.
    int64_t last_ = 0;
};

}  // namespace media
}  // namespace tavrin
