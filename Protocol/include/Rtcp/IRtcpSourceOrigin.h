#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Protocol/Rtp/StreamIdentifier.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// How received RTCP is published into one stream origin.
class IRtcpSourceOrigin {
public:
    virtual ~IRtcpSourceOrigin() = default;

    virtual void PublishSenderReport(const std::shared_ptr<parsing::RtcpSenderReportPacket>& senderReport) = 0;
    virtual void PublishBye(const std::shared_ptr<parsing::RtcpGoodbyePacket>& bye) = 0;
    virtual void PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(
        const TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) = 0;
    virtual rtp::StreamIdentifier GetIdentifier() const = 0;
    // The stream disposes it when it is closed or destroyed.
    virtual void AddDisposable(std::unique_ptr<disposable::IDisposable> disposable) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
