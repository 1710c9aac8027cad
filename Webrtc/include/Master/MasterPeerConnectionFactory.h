#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/Master/IMasterToSlavePeerConnectionPacketRouter.h"
#include "Webrtc/Master/MasterPeerConnection.h"

#include <memory>

namespace tavrin {
namespace webrtc {
namespace master {

// Makes master peer connections owned by shared pointers.
class MasterPeerConnectionFactory {
public:
    MasterPeerConnectionFactory(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                                const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    std::shared_ptr<MasterPeerConnection> CreateMasterPeerConnection(
        const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
        const std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter>& packetRouter) const;

private:
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
