#pragma once

#include "Common/Threading/ThreadAsserter.h"
#include "Master/IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy.h"
#include "Protocol/Rtcp/ReceiverReport.h"

#include <list>
#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Sends each report to every slave that still exists, in order of addition.
class MasterToSlavePeerConnectionReceiverReportRoutingStrategy
    : public IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<protocol::rtcp::ReceiverReport> {
public:
    void Print(std::ostream* stream) const override;
    // Always true; a connection added twice is listed twice.
    bool TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                   const SlavePeerConnectionConfiguration& configuration) override;
    std::vector<uint64_t> WhereToRouteTo(const protocol::rtcp::ReceiverReport& packet) override;

private:
    threading::ThreadAsserter threadAsserter_;
    std::list<std::weak_ptr<IRtcPeerConnection>> slavePeerConnections_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
