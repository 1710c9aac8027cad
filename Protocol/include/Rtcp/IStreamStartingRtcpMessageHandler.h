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
namespace protocol {
namespace rtcp {

// Receives the RTCP that an application track carries, one compound per buffer: streams are
// registered under the SSRCs of their sections, then FinishAddingIStreams builds one receive
// pipeline over them. Confined to the application track's dispatcher.
class IStreamStartingRtcpMessageHandler : public system::IPrintable {
public:
    ~IStreamStartingRtcpMessageHandler() override = default;

    // False, *registration untouched, when the stream's identifier is registered already.
    virtual bool TryAddIStream(const std::vector<sdp::SdpMediaSsrc>& ssrcs,
                               const std::shared_ptr<IRtcpSourceOrigin>& origin,
                               const std::shared_ptr<sdp::SdpMedia>& media,
                               std::unique_ptr<disposable::IDisposable>* registration) = 0;
    virtual bool TryAddIStream(const std::vector<sdp::SdpMediaSsrc>& ssrcs,
                               const std::shared_ptr<IRtcpSourceSubscription>& subscription,
                               const std::shared_ptr<sdp::SdpMedia>& media,
                               std::unique_ptr<disposable::IDisposable>* registration) = 0;
    // Builds the receive pipeline once; false when it exists already, there are no streams or the
    // pipeline cannot be made.
    virtual bool FinishAddingIStreams() = 0;
    virtual void HandleRtcpData(const std::shared_ptr<const memory::IBuffer>& data) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
