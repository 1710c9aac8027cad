#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Master/IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy.h"
#include "Pipeline/Payload.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <map>
#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Sends each RTP packet to one slave that can send, rotating in ascending id order; slaves are held
// weakly and a gone one is dropped when a walk meets it.
class MasterToSlavePeerConnectionRtpPacketRoutingStrategy
    : public IMasterToSlavePeerConnectionPacketSpecificRoutingStrategy<std::shared_ptr<pipeline::Payload>> {
public:
    explicit MasterToSlavePeerConnectionRtpPacketRoutingStrategy(
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory);

    void Print(std::ostream* stream) const override;
    // Always true; a connection already listed keeps its first entry.
    bool TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                   const SlavePeerConnectionConfiguration& configuration) override;
    std::vector<uint64_t> WhereToRouteTo(const std::shared_ptr<pipeline::Payload>& payload) override;

private:
    struct RoutingEntry {
        std::weak_ptr<IRtcPeerConnection> peerConnection;
        protocol::sdp::SdpSendRecvType sendRecvType;
    };

    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    threading::ThreadAsserter threadAsserter_;
    const uint64_t maxConsecutivePackets_ = 1;
    boost::optional<uint64_t> currentPeerConnectionId_;
    uint64_t consecutivePackets_ = 0;
    std::map<uint64_t, RoutingEntry> routingEntries_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
