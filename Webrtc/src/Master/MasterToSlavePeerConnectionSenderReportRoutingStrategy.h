#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Master/IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"

#include <list>
#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Sends each report to every slave that still exists, in order of addition.
class MasterToSlavePeerConnectionSenderReportRoutingStrategy
    : public IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<
          std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>> {
public:
    void Print(std::ostream* stream) const override;
    // Always true; a connection added twice is listed twice.
    bool TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                   const SlavePeerConnectionConfiguration& configuration) override;
    std::vector<uint64_t> WhereToRouteTo(
        const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& packet) override;

private:
    threading::ThreadAsserter threadAsserter_;
    std::list<std::weak_ptr<IRtcPeerConnection>> slavePeerConnections_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
