#include "Master/MasterToSlavePeerConnectionSenderReportRoutingStrategy.h"

namespace tavrin {
namespace webrtc {
namespace master {

void MasterToSlavePeerConnectionSenderReportRoutingStrategy::Print(std::ostream* stream) const {
    *stream << "MasterToSlavePeerConnectionSenderReportRoutingStrategy[]";
}

bool MasterToSlavePeerConnectionSenderReportRoutingStrategy::TryAddSlavePeerConnection(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection,
    const SlavePeerConnectionConfiguration& /*configuration*/) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryAddSlavePeerConnection");
    slavePeerConnections_.push_back(peerConnection);
    return true;
}

std::vector<uint64_t> MasterToSlavePeerConnectionSenderReportRoutingStrategy::WhereToRouteTo(
    const std::shared_ptr<protocol::rtcp::parsing::RtcpSenderReportPacket>& /*packet*/) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "WhereToRouteTo");
    std::vector<uint64_t> result;
    for (auto it = slavePeerConnections_.begin(); it != slavePeerConnections_.end();) {
        const auto connection = it->lock();
        if (connection == nullptr) {
            it = slavePeerConnections_.erase(it);
            continue;
        }
        result.push_back(connection->GetPeerConnectionId());
        ++it;
    }
    return result;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
