#pragma once

#include "Common/System/IPrintable.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Offered every compound message the decoding filter reads, with its payload; false stops the
// payload there.
class IRtcpDecryptedCompoundMessageHandler : public system::IPrintable {
public:
    virtual bool HandleRtcpMessage(const std::shared_ptr<parsing::RtcpDecryptedCompoundMessage>& message,
                                   const std::shared_ptr<pipeline::Payload>& payload) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
