/*
 * Keeps the registered masters under two keys: the id of the umbrella connection that brought them
 * and the id of their own master connection. The umbrella table decides: registration, lookup and
 * removal start there, and the master-id table follows. Whoever removes the umbrella entry takes
 * the master apart and gets one future for the whole clean-up.
 */
#include "Webrtc/Master/MasterPeerConnectionManager.h"

#include "Common/System/Checks.h"

#include <vector>

namespace tavrin {
namespace webrtc {
namespace master {

MasterPeerConnectionManager::MasterPeerConnectionManager(const std::shared_ptr<threading::FutureFactory>& futureFactory)
    : futureFactory_(futureFactory), masters_(kBucketCount), umbrellas_(kBucketCount) {}

bool MasterPeerConnectionManager::RegisterMasterPeerConnection(
    uint64_t umbrellaPeerConnectionId, const std::shared_ptr<MasterPeerConnection>& masterPeerConnection) {
    // The umbrella table decides: a master that cannot be found there must not be kept anywhere.
    if (!umbrellas_.Insert(umbrellaPeerConnectionId, masterPeerConnection)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add master peer connection [" << *masterPeerConnection
                                                                            << "] to master peer connection manager");
        std::shared_ptr<MasterPeerConnection> stored;
        // Registering the same master twice under one id must not end it: it is still in use
        // there.
        if (umbrellas_.TryValueFor(umbrellaPeerConnectionId, &stored) && stored == masterPeerConnection) {
            return false;
        }
        TakeApart(masterPeerConnection);
        return false;
    }
    // A refusal here does not undo the registration. With umbrellas 7 and 9 both on master
    // connection 3, the first keeps the entry for 3 and the second is found through 9 alone.
    if (!masters_.Insert(masterPeerConnection->GetMasterPeerConnectionId(), masterPeerConnection)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert master peer connection ["
                                       << *masterPeerConnection << "] into the master peer connection manager");
    }
    return true;
}

bool MasterPeerConnectionManager::TryGetMasterPeerConnectionByUmbrellaPeerConnection(
    uint64_t umbrellaPeerConnectionId, std::shared_ptr<MasterPeerConnection>* masterPeerConnection) const {
    // A miss then leaves the caller with null, not with an earlier master.
    masterPeerConnection->reset();
    return umbrellas_.TryValueFor(umbrellaPeerConnectionId, masterPeerConnection);
}

std::shared_ptr<threading::IFuture<void>> MasterPeerConnectionManager::RemovePeerConnection(uint64_t peerConnectionId) {
    std::shared_ptr<MasterPeerConnection> master;
    if (!umbrellas_.TryValueFor(peerConnectionId, &master)) {
        return CompletedFuture();
    }
    // Removing the umbrella entry claims the master: an overlapping removal finds nothing to do.
    const auto isThisMaster = [&master](std::shared_ptr<MasterPeerConnection>* stored) { return *stored == master; };
    if (!umbrellas_.RemoveMappingIf(peerConnectionId, isThisMaster)) {
        return CompletedFuture();
    }
    // Another master on the same master connection may hold the master-id entry; only this one's goes.
    if (!masters_.RemoveMappingIf(master->GetMasterPeerConnectionId(), isThisMaster)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to remove master peer connection id ["
                                       << master->GetMasterPeerConnectionId() << "] from MasterPeerConnectionManager");
    }
    return TakeApart(master);
}

// Starts the clean-up of the slaves first, then of the router that feeds them, and of the master
// connection last; the future joins the slaves' and the master's.
std::shared_ptr<threading::IFuture<void>> MasterPeerConnectionManager::TakeApart(
    const std::shared_ptr<MasterPeerConnection>& master) const {
    std::vector<std::shared_ptr<threading::IFuture<void>>> futures;
    futures.push_back(master->RemoveSlavePeerConnections());
    master->GetPacketRouter()->Cleanup();
    futures.push_back(master->GetMasterPeerConnection()->Cleanup());
    return futureFactory_->Aggregate<void>(futures);
}

// Gives a future that is resolved already, so removing an unknown id can be awaited like a real
// removal.
std::shared_ptr<threading::IFuture<void>> MasterPeerConnectionManager::CompletedFuture() const {
    const auto promise = futureFactory_->CreatePromise<void>("Empty Master PC");
    promise->Resolve();
    return promise->GetFuture();
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
