#pragma once

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {
class BitRateLimitationMonitorFactory;
class IBitRateControllerFactory;
class SenderReportPipelineFactory;
}  // namespace rtcp
}  // namespace protocol
namespace peer {

// The shared RTCP services, one set per SDK context. Whoever builds the context fills the members;
// the media object factory reads them.
class RtcpObjectFactory {
public:
    std::shared_ptr<protocol::rtcp::IBitRateControllerFactory> bitRateControllerFactory_;
    std::shared_ptr<protocol::rtcp::BitRateLimitationMonitorFactory> bitRateLimitationMonitorFactory_;
    std::shared_ptr<protocol::rtcp::SenderReportPipelineFactory> senderReportPipelineFactory_;
};

}  // namespace peer
}  // namespace tavrin
