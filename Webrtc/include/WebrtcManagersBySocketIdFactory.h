/*
 * Separates what all connections share from what each one owns: the manager factories are handed
 * over once and kept, while CreateWebrtcManagersBySocketId gives a connection a record of its own.
 * Connections that get their records from separate calls therefore never see each other's
 * managers, although the same factories make them.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Stun/StunPasswordManagerFactory.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Makes the manager tables of each new peer connection, every table new and empty. Made once, when
// the stack is wired; its construction also reads the TURN-forcing setting (TurnOptions).
class WebrtcManagersBySocketIdFactory {
public:
    // Nine manager factories serve nine of the record's eleven tables; the STUN and TURN ping
    // tables have none here. The order differs from the record's constructor: this list starts
    // with the connection managers, that one with the password table. TurnOptions parses its
    // variable once per process, so constructing a second factory later does not pick up a changed
    // environment.
    WebrtcManagersBySocketIdFactory(
        const std::shared_ptr<const WebrtcManagersBySocketId::StunConnectionManagers::Factory>&
            stunConnectionManagerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId::StunConnectionCandidateManagers::Factory>&
            stunConnectionCandidateManagerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId::StunServerManagers::Factory>& stunServerManagerFactory,
        const std::shared_ptr<const protocol::stun::StunPasswordManagerFactory>& stunPasswordManagerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId::TurnAllocationManagers::Factory>&
            turnAllocationManagerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId::TurnConnectionManagers::Factory>&
            turnConnectionManagerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId::TurnPermissionManagers::Factory>&
            turnPermissionManagerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId::TurnServerManagers::Factory>& turnServerManagerFactory,
        const std::shared_ptr<const WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory>&
            dtlsMessageHandlerManagerFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);

    // Const and without arguments, so it can be called any number of times. The caller shares
    // ownership of a record it cannot modify, though the tables inside stay open to change.
    std::shared_ptr<const WebrtcManagersBySocketId> CreateWebrtcManagersBySocketId() const;

private:
    // The nested Factory type comes from the table alias in WebrtcManagersBySocketId, so a changed
    // alias there changes this field and its constructor parameter as well.
    const std::shared_ptr<const WebrtcManagersBySocketId::StunConnectionManagers::Factory>
        stunConnectionManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId::StunConnectionCandidateManagers::Factory>
        stunConnectionCandidateManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId::StunServerManagers::Factory> stunServerManagerFactory_;
    // The password table is not an alias of ManagersBySocketId, hence a factory class of its own
    // instead of a nested Factory type.
    const std::shared_ptr<const protocol::stun::StunPasswordManagerFactory> stunPasswordManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId::TurnAllocationManagers::Factory>
        turnAllocationManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId::TurnConnectionManagers::Factory>
        turnConnectionManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId::TurnPermissionManagers::Factory>
        turnPermissionManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId::TurnServerManagers::Factory> turnServerManagerFactory_;
    const std::shared_ptr<const WebrtcManagersBySocketId::DtlsMessageHandlerManagers::Factory>
        dtlsMessageHandlerManagerFactory_;
    // Not tied to one kind of manager, unlike the nine factories above.
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
};

}  // namespace webrtc
}  // namespace tavrin
