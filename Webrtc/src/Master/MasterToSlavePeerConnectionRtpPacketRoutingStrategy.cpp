#include "Master/MasterToSlavePeerConnectionRtpPacketRoutingStrategy.h"

#include "Common/Container/CycleIterator.h"

namespace tavrin {
namespace webrtc {
namespace master {

MasterToSlavePeerConnectionRtpPacketRoutingStrategy::MasterToSlavePeerConnectionRtpPacketRoutingStrategy(
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory)
    : disposableFactory_(std::move(disposableFactory)) {}

void MasterToSlavePeerConnectionRtpPacketRoutingStrategy::Print(std::ostream* stream) const {
    *stream << "MasterToSlavePeerConnectionRtpPacketRoutingStrategy[]";
}

bool MasterToSlavePeerConnectionRtpPacketRoutingStrategy::TryAddSlavePeerConnection(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, const SlavePeerConnectionConfiguration& configuration) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryAddSlavePeerConnection");
    routingEntries_.emplace(peerConnection->GetPeerConnectionId(),
                            RoutingEntry{peerConnection, configuration.sendRecvType});
    return true;
}

std::vector<uint64_t> MasterToSlavePeerConnectionRtpPacketRoutingStrategy::WhereToRouteTo(
    const std::shared_ptr<pipeline::Payload>& /*payload*/) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "WhereToRouteTo");
    std::vector<uint64_t> result;
    result.reserve(routingEntries_.size());
    if (routingEntries_.empty()) {
        return result;
    }
    if (!currentPeerConnectionId_ || routingEntries_.count(*currentPeerConnectionId_) == 0) {
        currentPeerConnectionId_ = routingEntries_.begin()->first;
    }
    const size_t size = routingEntries_.size();
    container::CycleIterator<std::map<uint64_t, RoutingEntry>::iterator> walk(
        routingEntries_.begin(), routingEntries_.end(), routingEntries_.find(*currentPeerConnectionId_));
    const uint64_t startId = *currentPeerConnectionId_;
    bool movedOn = false;
    if (consecutivePackets_ >= maxConsecutivePackets_ && size >= 2) {
        consecutivePackets_ = 0;
        walk.Advance();
        movedOn = true;
    }
    while (walk.HasCurrent()) {
        const auto connection = walk.GetCurrent()->second.peerConnection.lock();
        if (connection == nullptr) {
            walk.Delete(routingEntries_);
            continue;
        }
        const auto direction = walk.GetCurrent()->second.sendRecvType;
        if (direction == protocol::sdp::SdpSendRecvType::kSendOnly ||
            direction == protocol::sdp::SdpSendRecvType::kSendRecv) {
            currentPeerConnectionId_ = connection->GetPeerConnectionId();
            result.push_back(*currentPeerConnectionId_);
            ++consecutivePackets_;
            break;
        }
        walk.Advance();
    }
    // A walk that moved on ends before the slave that got the last packet; when no other slave can
    // send, that one gets this packet too rather than nobody.
    if (result.empty() && movedOn) {
        const auto start = routingEntries_.find(startId);
        if (start != routingEntries_.end()) {
            const auto connection = start->second.peerConnection.lock();
            const auto direction = start->second.sendRecvType;
            if (connection == nullptr) {
                routingEntries_.erase(start);
            } else if (direction == protocol::sdp::SdpSendRecvType::kSendOnly ||
                       direction == protocol::sdp::SdpSendRecvType::kSendRecv) {
                result.push_back(startId);
                ++consecutivePackets_;
            }
        }
    }
    return result;
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
