#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IFuture.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/Master/IMasterToSlavePeerConnectionPacketRouter.h"
#include "Webrtc/Master/SlavePeerConnectionConfiguration.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// The master connection of a master/slave group with the slave connections served through it. A
// slave that closes is cleaned up and forgotten; RemoveSlavePeerConnections cleans up the rest.
// Every slave is cleaned up exactly once, by whichever of the two claims it first. Any thread may
// call it; no lock is held while a connection or the router is called. Always owned by a
// shared pointer (MasterPeerConnectionFactory).
class MasterPeerConnection : public system::IPrintable, public std::enable_shared_from_this<MasterPeerConnection> {
public:
    MasterPeerConnection(const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
                         const std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter>& packetRouter,
                         const std::shared_ptr<threading::FutureFactory>& futureFactory,
                         const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);
    ~MasterPeerConnection() override;

    // True when the slave (both descriptions set, id not yet known) was handed to the router and
    // its closing is watched.
    bool TryAddSlavePeerConnection(const std::shared_ptr<IRtcPeerConnection>& slave,
                                   const SlavePeerConnectionConfiguration& configuration);
    // Cleans up every slave still held; the future completes once these and the clean-ups of the
    // slaves that closed earlier have completed.
    std::shared_ptr<threading::IFuture<void>> RemoveSlavePeerConnections();
    // The listener of every slave's signalling-state event.
    void HandlePeerConnectionSignalingChange(const std::shared_ptr<IRtcPeerConnection>& peerConnection);
    void ReportUnknownSlave(uint64_t slaveId) const;

    uint64_t GetMasterPeerConnectionId() const { return masterPeerConnectionId_; }
    std::shared_ptr<IRtcPeerConnection> GetMasterPeerConnection() const { return masterPeerConnection_; }
    std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter> GetPacketRouter() const { return packetRouter_; }

    // "MasterPeerConnection[MasterPeerConnectionId=42]"
    void Print(std::ostream* stream) const override;

private:
    using SlaveTable = container::ThreadsafeLookupTable<uint64_t, std::shared_ptr<IRtcPeerConnection>>;
    using CleanupTable = container::ThreadsafeLookupTable<uint64_t, std::shared_ptr<threading::IFuture<void>>>;
    using ClaimTable = container::ThreadsafeLookupTable<uint64_t, bool>;

    static constexpr uint32_t kBucketCount = 19;

    const uint64_t masterPeerConnectionId_;
    const std::shared_ptr<IRtcPeerConnection> masterPeerConnection_;
    const std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter> packetRouter_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    std::unique_ptr<disposable::DisposableList> registrations_;
    SlaveTable slaves_;
    // The clean-up of every slave this object cleaned up, by slave id; only ever added to.
    CleanupTable cleanups_;
    // Every slave id claimed for a clean-up, marked before its entry leaves slaves_.
    ClaimTable claimed_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
