#include "Webrtc/Master/MasterPeerConnection.h"
#include "Webrtc/RtcSignalingStateType.h"

#include "Common/System/Checks.h"

#include <utility>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {
namespace {

// The closed state of RtcSignalingStateType.
constexpr auto kClosedSignalingState = RtcSignalingStateType::kClosed;

}  // namespace

MasterPeerConnection::MasterPeerConnection(
    const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
    const std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter>& packetRouter,
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/)
    : masterPeerConnectionId_(masterPeerConnection->GetPeerConnectionId()),
      masterPeerConnection_(masterPeerConnection),
      packetRouter_(packetRouter),
      futureFactory_(futureFactory),
      registrations_(std::make_unique<disposable::DisposableList>()),
      slaves_(kBucketCount),
      cleanups_(kBucketCount),
      claimed_(kBucketCount) {}

MasterPeerConnection::~MasterPeerConnection() {
    // The registrations end before the tables go, so no listener can reach a half-destroyed object.
    registrations_.reset();
}

bool MasterPeerConnection::TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& slave,
                                                     const SlavePeerConnectionConfiguration& configuration) {
    if (slave->GetLocalDescription() == nullptr || slave->GetRemoteDescription() == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Only initialized slave peer connections should be added to master peer connection");
        return false;
    }
    const uint64_t slaveId = slave->GetPeerConnectionId();
    if (!slaves_.Insert(slaveId, slave)) {
        TAVRIN_DEBUG_ASSERT(false, "PeerConnection ["
                                       << slaveId
                                       << "] was unsuccessfully inserted into the slave peer connection map as a "
                                          "slave to MasterPeerConnection ["
                                       << masterPeerConnectionId_ << "]");
        return false;
    }
    if (!packetRouter_->TryAddSlavePeerConnection(slave, configuration)) {
        TAVRIN_DEBUG_ASSERT(false, "PeerConnection ["
                                       << slaveId
                                       << "] was unsuccessfully inserted into the master to slave peer connection "
                                          "packet router as a slave to MasterPeerConnection ["
                                       << masterPeerConnectionId_ << "]");
        return false;
    }
    const std::weak_ptr<MasterPeerConnection> self = shared_from_this();
    registrations_->AddDisposable(
        slave->RegisterOnSignalingStateChangeHandler(IRtcPeerConnection::ConnectionEventHandler::CreateEventListener(
            &MasterPeerConnection::HandlePeerConnectionSignalingChange, self)));
    return true;
}

void MasterPeerConnection::HandlePeerConnectionSignalingChange(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection) {
    if (peerConnection->GetSignalingState() != kClosedSignalingState) {
        return;
    }
    const uint64_t slaveId = peerConnection->GetPeerConnectionId();
    std::shared_ptr<IRtcPeerConnection> slave;
    // Removing the entry claims the slave, so a concurrent removal of all slaves cannot clean it up
    // a second time. The claim is marked first: a slave that closes while another path cleans it up
    // is then known although neither table holds it yet.
    if (!slaves_.TryValueFor(slaveId, &slave)) {
        ReportUnknownSlave(slaveId);
        return;
    }
    claimed_.Insert(slaveId, true);
    if (!slaves_.RemoveMapping(slaveId)) {
        return;
    }
    cleanups_.Insert(slaveId, slave->Cleanup());
}

void MasterPeerConnection::ReportUnknownSlave(uint64_t slaveId) const {
    bool claimed = false;
    // A slave cleaned up by RemoveSlavePeerConnections may close afterwards: nothing to report.
    if (!claimed_.TryValueFor(slaveId, &claimed)) {
        TAVRIN_DEBUG_ASSERT(false, "PeerConnection [" << slaveId << "] was not found as a slave for "
                                                      << "MasterPeerConnection [" << masterPeerConnectionId_ << "]");
    }
}

std::shared_ptr<threading::IFuture<void>> MasterPeerConnection::RemoveSlavePeerConnections() {
    std::vector<std::shared_ptr<threading::IFuture<void>>> futures;
    // Only the slaves of the snapshot are removed: one added meanwhile stays held for a later call
    // instead of being dropped without a clean-up.
    slaves_.Visit([this, &futures](const uint64_t& slaveId, const std::shared_ptr<IRtcPeerConnection>& slave) {
        claimed_.Insert(slaveId, true);
        if (!slaves_.RemoveMapping(slaveId)) {
            return;
        }
        auto future = slave->Cleanup();
        // Kept so that the slave closing afterwards is known; an id stored already keeps its entry.
        if (!cleanups_.Insert(slaveId, future)) {
            futures.push_back(std::move(future));
        }
    });
    cleanups_.Visit([&futures](const uint64_t&, const std::shared_ptr<threading::IFuture<void>>& future) {
        futures.push_back(future);
    });
    return futureFactory_->Aggregate<void>(futures);
}

void MasterPeerConnection::Print(std::ostream* stream) const {
    *stream << "MasterPeerConnection[MasterPeerConnectionId=" << masterPeerConnectionId_ << "]";
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
