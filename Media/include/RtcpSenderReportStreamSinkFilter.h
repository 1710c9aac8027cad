#pragma once

#include "Pipeline/Generic/Filter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
class RtcpSenderReportPacket;
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
namespace webrtc {
class IStreamOrigin;
}  // namespace webrtc
namespace media {

// Ends a pipeline of sender reports: each report is published to the stream origin while it exists,
// and passed on to no further stage.
class RtcpSenderReportStreamSinkFilter final
    : public pipeline::generic::Filter<std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> {
public:
    explicit RtcpSenderReportStreamSinkFilter(const std::weak_ptr<webrtc::IStreamOrigin>& streamOrigin)
        : streamOrigin_(streamOrigin) {}

    void Apply(const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& report) override;

private:
    const std::weak_ptr<webrtc::IStreamOrigin> streamOrigin_;
};

}  // namespace media
}  // namespace tavrin
