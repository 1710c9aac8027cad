/*
 * Hands RTCP sender reports to a stream origin, and drops them once that origin no longer exists.
 */
#include "Media/RtcpSenderReportStreamSinkFilter.h"

#include "Webrtc/IStreamOrigin.h"

namespace tavrin {
namespace media {

void RtcpSenderReportStreamSinkFilter::Apply(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) {
    if (const auto origin = streamOrigin_.lock()) {
        origin->PublishSenderReport(report);
    }
}

}  // namespace media
}  // namespace tavrin
