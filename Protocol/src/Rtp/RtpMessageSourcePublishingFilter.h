#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/IRtpMessageSource.h"

#include <memory>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace rtp {

// The end of a forwarding pipeline: RTP and SRTP payloads go to the source's PublishRtpMessage; the
// pipeline ends here.
class RtpMessageSourcePublishingFilter final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    explicit RtpMessageSourcePublishingFilter(std::shared_ptr<IRtpMessageSource> destination)
        : destination_(std::move(destination)) {}

    void Print(std::ostream* stream) const override { *stream << "RtpMessageSourcePublishingFilter[]"; }
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>&) override {
        if (payload == nullptr) {
            return;
        }
        const pipeline::MediaType type = payload->GetPayloadInfo().GetMediaType();
        if (type == pipeline::MediaType::kRtp || type == pipeline::MediaType::kSrtp) {
            destination_->PublishRtpMessage(payload);
        }
    }

private:
    const std::shared_ptr<IRtpMessageSource> destination_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
