#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Receives the RTP that an application track carries, one whole packet per buffer: streams are
// registered per payload type of their sections, each packet goes to the stream of its payload type.
// Confined to the application track's dispatcher.
class IStreamStartingRtpMessageHandler : public system::IPrintable {
public:
    ~IStreamStartingRtpMessageHandler() override = default;

    // False, nothing registered, when neither the local nor the remote media names an SSRC. Throws
    // when a payload type is registered already.
    virtual bool TryAddIStream(const std::shared_ptr<sdp::SdpMedia>& streamSdpMedia,
                               const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                               const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                               const std::shared_ptr<IRtpMessageSourceWithFeedback>& messageSource,
                               std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual void HandleRtpData(const std::shared_ptr<const memory::IBuffer>& buffer) = 0;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
