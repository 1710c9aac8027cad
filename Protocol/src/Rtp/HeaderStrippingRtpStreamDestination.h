#pragma once

#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Removes the RTP fixed header and CSRC list from a received packet's data without copying: the
// stripped payload shares the packet's storage and starts at its header extension, or at the media
// payload when there is none. Its HeaderSize becomes 0; every other field stays.
class HeaderStrippingRtpStreamDestination final
    : public pipeline::IPayloadFilter2<const std::shared_ptr<pipeline::Payload>&> {
public:
    explicit HeaderStrippingRtpStreamDestination(std::shared_ptr<const pipeline::PayloadFactory> payloadFactory);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(const std::shared_ptr<pipeline::Payload>& payload,
                     const pipeline::MediaSinkHandler2<const std::shared_ptr<pipeline::Payload>&>& sink) override;

private:
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
