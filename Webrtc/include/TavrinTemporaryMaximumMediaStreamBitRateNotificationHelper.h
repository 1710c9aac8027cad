#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Protocol/Rtcp/IBitRateLimitationMonitor.h"
#include "Protocol/Rtp/Parsing/RtpSsrc.h"
#include "Webrtc/IStream.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Publishes a stream's bit-rate limitation changes on the stream as bit-rate notifications.
class TavrinTemporaryMaximumMediaStreamBitRateNotificationHelper {
public:
    // Every later change reported by the monitor becomes one notification for ssrc on the stream,
    // published on the monitor's thread, until the registration is disposed or destroyed; once
    // Dispose has returned nothing more is published. The stream is held weakly: reports after it
    // is gone are dropped. A publish that throws is logged and the monitor carries on.
    static std::unique_ptr<disposable::IDisposable> RegisterWithMonitorAndPublishTavrinTmmbnsToStream(
        const std::shared_ptr<protocol::rtcp::IBitRateLimitationMonitor>& monitor,
        const std::shared_ptr<IStream>& stream, const protocol::rtp::parsing::RtpSsrc& ssrc);
};

}  // namespace webrtc
}  // namespace tavrin
