#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IFuture.h"
#include "Webrtc/Master/IMasterPeerConnectionRemover.h"
#include "Webrtc/Master/MasterPeerConnection.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Keeps the masters of master/slave groups under the id of the umbrella connection each was made
// for, and takes a master apart (slaves, router, master connection) when that connection is
// cleaned up. Any thread may call it; no lock is held while a master or connection is called.
class MasterPeerConnectionManager : public IMasterPeerConnectionRemover {
public:
    explicit MasterPeerConnectionManager(const std::shared_ptr<threading::FutureFactory>& futureFactory);

    // False when a master is registered under the umbrella id already: the one stored stays, and a
    // different master given here is taken apart, as it could never be found or removed.
    bool RegisterMasterPeerConnection(uint64_t umbrellaPeerConnectionId,
                                      const std::shared_ptr<MasterPeerConnection>& masterPeerConnection);
    // *masterPeerConnection is the master or empty.
    bool TryGetMasterPeerConnectionByUmbrellaPeerConnection(
        uint64_t umbrellaPeerConnectionId, std::shared_ptr<MasterPeerConnection>* masterPeerConnection) const;
    // Complete at once unless the id is an umbrella id; otherwise complete when the master's slaves
    // and master connection are cleaned up. Of overlapping removals only one takes the master apart.
    std::shared_ptr<threading::IFuture<void>> RemovePeerConnection(uint64_t peerConnectionId) override;

private:
    using MasterTable = container::ThreadsafeLookupTable<uint64_t, std::shared_ptr<MasterPeerConnection>>;

    static constexpr uint32_t kBucketCount = 19;

    std::shared_ptr<threading::IFuture<void>> TakeApart(const std::shared_ptr<MasterPeerConnection>& master) const;
    std::shared_ptr<threading::IFuture<void>> CompletedFuture() const;

    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    // By master id; holds the masters, never looked up.
    MasterTable masters_;
    // By umbrella id; every look-up goes here.
    MasterTable umbrellas_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
