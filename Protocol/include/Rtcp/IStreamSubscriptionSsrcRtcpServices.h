#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Logging/Logger.h"
#include "Protocol/Rtcp/IRtcpMessageGenerator.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"
#include "Protocol/Sdp/SdpMedia.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// What a sending leg's SSRC needs for its RTCP: its statistics and its message generator.
class IStreamSubscriptionSsrcRtcpServices {
public:
    virtual ~IStreamSubscriptionSsrcRtcpServices() = default;

    // The outgoing RTP statistics and the outgoing and incoming RTCP statistics, each only when
    // absent. Destroying the result removes what this call created.
    virtual std::unique_ptr<disposable::IDisposable> CreateStatisticsIfNotExist(
        rtp::SubscriptionStreamIdentifier subscription, rtp::parsing::RtpSsrc ssrc) = 0;

    // The SSRC's message generator over its outgoing RTP statistics; false when those don't exist.
    virtual bool TryCreateMessageGenerator(const std::shared_ptr<sdp::SdpMedia>& localSdpMedia,
                                           const std::shared_ptr<sdp::SdpMedia>& remoteSdpMedia,
                                           rtp::SubscriptionStreamIdentifier subscription, rtp::parsing::RtpSsrc ssrc,
                                           const std::shared_ptr<logging::Logger>& logger,
                                           std::shared_ptr<IRtcpMessageGenerator>* generator) = 0;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
