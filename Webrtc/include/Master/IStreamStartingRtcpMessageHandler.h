#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Sdp/SdpMediaSsrc.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

// The RTCP side of the stream-starting message handlers as the application track uses it: origins
// and subscriptions registered under their SSRCs, then finished once; compound packets fed in whole.
// Confined to one thread.
class IStreamStartingRtcpMessageHandler : public system::IPrintable {
public:
    ~IStreamStartingRtcpMessageHandler() override = default;
    virtual void HandleRtcpData(const std::shared_ptr<const memory::IBuffer>& data) = 0;
    virtual bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>& ssrcs,
                               const std::shared_ptr<protocol::rtcp::IRtcpSourceOrigin>& origin,
                               const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                               std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual bool TryAddIStream(const std::vector<protocol::sdp::SdpMediaSsrc>& ssrcs,
                               const std::shared_ptr<protocol::rtcp::IRtcpSourceSubscription>& subscription,
                               const std::shared_ptr<protocol::sdp::SdpMedia>& media,
                               std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual bool FinishAddingIStreams() = 0;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
