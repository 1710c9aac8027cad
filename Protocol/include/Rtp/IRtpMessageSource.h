#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Into which an RTP receive path publishes packets.
class IRtpMessageSource : public system::IPrintable {
public:
    virtual void PublishRtpMessage(const std::shared_ptr<pipeline::Payload>& payload) = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
