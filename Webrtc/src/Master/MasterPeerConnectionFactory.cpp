/*
 * Creates MasterPeerConnection objects and hands each one the two factories held here, so that
 * callers pass only the master connection and its packet router.
 */
#include "Webrtc/Master/MasterPeerConnectionFactory.h"

namespace tavrin {
namespace webrtc {
namespace master {

MasterPeerConnectionFactory::MasterPeerConnectionFactory(
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : futureFactory_(futureFactory), disposableFactory_(disposableFactory) {}

std::shared_ptr<MasterPeerConnection> MasterPeerConnectionFactory::CreateMasterPeerConnection(
    const std::shared_ptr<IRtcPeerConnection>& masterPeerConnection,
    const std::shared_ptr<IMasterToSlavePeerConnectionPacketRouter>& packetRouter) const {
    // Shared ownership is required: the new object calls shared_from_this when a slave is added.
    return std::make_shared<MasterPeerConnection>(masterPeerConnection, packetRouter, futureFactory_,
                                                  disposableFactory_);
}

}  // namespace master
}  // namespace webrtc
}  // namespace tavrin
