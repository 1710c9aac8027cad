#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <memory>

namespace tavrin {
namespace pipeline {

// After each start of a new time-stamp sequence, announces in band, right before the first media
// payload of the sequence, the RTP time stamp the sequence begins at.
class RtpAtTimeBaseControlPayloadGeneratingFilter : public ISharedPayloadFilter {
public:
    RtpAtTimeBaseControlPayloadGeneratingFilter(std::shared_ptr<const ControlPacketFactory> controlPacketFactory,
                                                std::shared_ptr<logging::Logger> logger)
        : controlPacketFactory_(std::move(controlPacketFactory)), logger_(std::move(logger)) {}

    void ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<const ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    bool createControlPayloadOnNextNonControlPayload_ = false;
};

}  // namespace pipeline
}  // namespace tavrin
