#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtp/ResendPacketRequest.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtp {

// From which an RTP send path takes the packets of one subscription and to which it hands resend requests
// back. Each registration lasts until its disposable is disposed or destroyed.
class IRtpMessageDestination {
public:
    virtual ~IRtpMessageDestination() = default;

    // The description names the listener in diagnostics.
    virtual std::unique_ptr<disposable::IDisposable> RegisterRtpMessageHandler(
        const event::EventHandler<const std::shared_ptr<pipeline::Payload>&>::InternalDelegateType& listener,
        std::string&& description) = 0;
    virtual void PublishResendPacketRequest(const ResendPacketRequest& request) = 0;
    virtual std::unique_ptr<disposable::IDisposable> RegisterResendPacketRequestObserver(
        const event::EventHandler<const ResendPacketRequest&>::InternalDelegateType& listener) = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
