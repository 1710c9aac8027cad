/*
 * Bundles eleven tables, each giving the managers of one kind by socket id, so that they can be
 * passed around as a single object. Eight of the table types are aliases of the ManagersBySocketId
 * template, named here so that other code can refer to a table or its nested Factory type briefly;
 * the password table and the two ping tables are classes of their own. The constructor stores the
 * pointers it receives and does nothing else. Parts that hold the same record share the same
 * tables, so a manager one part adds under a socket id can be found by the others.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Dtls/IDtlsMessageHandlerManager.h"
#include "Protocol/Stun/StunConnectionCandidateManager.h"
#include "Protocol/Stun/StunConnectionCollection.h"
#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Stun/StunPasswordManagersBySocketId.h"
#include "Protocol/Stun/StunPingManagersBySocketId.h"
#include "Protocol/Stun/StunServerManager.h"
#include "Protocol/Stun/TurnPingManagersBySocketId.h"
#include "Protocol/Utility/ManagersBySocketId.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace stun {
// Forward declarations are enough because the TURN manager types appear below only as template
// arguments of tables held by pointer. Code that calls into one of these managers must include
// that manager's own header, or it meets an incomplete type.
class TurnAllocationManager;
class TurnConnectionManager;
class TurnPermissionManager;
class TurnServerManager;
}  // namespace stun
}  // namespace protocol

namespace webrtc {

// The per-socket manager tables of one peer connection: every part that sets its sockets up or
// handles their traffic looks its managers up here. The record never changes; the tables are safe for
// any thread.
struct WebrtcManagersBySocketId {
    using StunConnectionCandidateManagers =
        protocol::utility::ManagersBySocketId<protocol::stun::StunConnectionCandidateManager>;
    using StunConnectionManagers =
        protocol::utility::ManagersBySocketId<protocol::stun::StunConnectionManager,
                                              const std::shared_ptr<protocol::stun::StunConnectionCollection>&>;
    using StunServerManagers = protocol::utility::ManagersBySocketId<protocol::stun::StunServerManager,
                                                                     const std::shared_ptr<logging::Logger>&>;
    using TurnAllocationManagers = protocol::utility::ManagersBySocketId<protocol::stun::TurnAllocationManager>;
    using TurnConnectionManagers = protocol::utility::ManagersBySocketId<protocol::stun::TurnConnectionManager>;
    using TurnPermissionManagers = protocol::utility::ManagersBySocketId<protocol::stun::TurnPermissionManager>;
    using TurnServerManagers = protocol::utility::ManagersBySocketId<protocol::stun::TurnServerManager>;
    using DtlsMessageHandlerManagers = protocol::utility::ManagersBySocketId<
        protocol::dtls::IDtlsMessageHandlerManager, const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription>&,
        const std::shared_ptr<protocol::dtls::IDtlsContextManager>&,
        const std::shared_ptr<const protocol::dtls::IDtlsIceConnections>&,
        const std::shared_ptr<network::ITimerFactory>&, const std::shared_ptr<logging::Logger>&>;

    // Parameters and members share their names: in each initializer the name outside the
    // parentheses is the member and the one inside is the parameter. The members are const, so
    // this list is the only place they can be set. Pointers are stored as given, without a null
    // check, so the caller supplies all eleven. A new table needs a parameter, an initializer and
    // a member, kept in the same order in all three places.
    WebrtcManagersBySocketId(
        const std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId>& stunPasswordManagersBySocketId,
        const std::shared_ptr<StunConnectionCandidateManagers>& stunConnectionCandidateManagersBySocketId,
        const std::shared_ptr<StunConnectionManagers>& stunConnectionManagersBySocketId,
        const std::shared_ptr<StunServerManagers>& stunServerManagersBySocketId,
        const std::shared_ptr<protocol::stun::StunPingManagersBySocketId>& stunPingManagersBySocketId,
        const std::shared_ptr<TurnAllocationManagers>& turnAllocationManagersBySocketId,
        const std::shared_ptr<TurnConnectionManagers>& turnConnectionManagersBySocketId,
        const std::shared_ptr<TurnPermissionManagers>& turnPermissionManagersBySocketId,
        const std::shared_ptr<TurnServerManagers>& turnServerManagersBySocketId,
        const std::shared_ptr<protocol::stun::TurnPingManagersBySocketId>& turnPingManagersBySocketId,
        const std::shared_ptr<DtlsMessageHandlerManagers>& dtlsMessageHandlerManagersBySocketId)
        : stunPasswordManagersBySocketId(stunPasswordManagersBySocketId),
          stunConnectionCandidateManagersBySocketId(stunConnectionCandidateManagersBySocketId),
          stunConnectionManagersBySocketId(stunConnectionManagersBySocketId),
          stunServerManagersBySocketId(stunServerManagersBySocketId),
          stunPingManagersBySocketId(stunPingManagersBySocketId),
          turnAllocationManagersBySocketId(turnAllocationManagersBySocketId),
          turnConnectionManagersBySocketId(turnConnectionManagersBySocketId),
          turnPermissionManagersBySocketId(turnPermissionManagersBySocketId),
          turnServerManagersBySocketId(turnServerManagersBySocketId),
          turnPingManagersBySocketId(turnPingManagersBySocketId),
          dtlsMessageHandlerManagersBySocketId(dtlsMessageHandlerManagersBySocketId) {}

    // From here on, const applies to the pointer and not to the table: no member can be made to
    // point elsewhere, yet managers can still be added or removed, even through a
    // std::shared_ptr<const WebrtcManagersBySocketId>. Copying the record copies the pointers, so
    // both copies use the same tables, and the const members rule out assigning one record to
    // another.
    const std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId> stunPasswordManagersBySocketId;
    const std::shared_ptr<StunConnectionCandidateManagers> stunConnectionCandidateManagersBySocketId;
    const std::shared_ptr<StunConnectionManagers> stunConnectionManagersBySocketId;
    const std::shared_ptr<StunServerManagers> stunServerManagersBySocketId;
    // STUN pings and TURN pings have separate tables of different types, so the compiler rejects
    // one passed in place of the other.
    const std::shared_ptr<protocol::stun::StunPingManagersBySocketId> stunPingManagersBySocketId;
    const std::shared_ptr<TurnAllocationManagers> turnAllocationManagersBySocketId;
    const std::shared_ptr<TurnConnectionManagers> turnConnectionManagersBySocketId;
    const std::shared_ptr<TurnPermissionManagers> turnPermissionManagersBySocketId;
    // Distinct from stunServerManagersBySocketId: one socket id can have an entry in either table,
    // in both or in neither.
    const std::shared_ptr<TurnServerManagers> turnServerManagersBySocketId;
    const std::shared_ptr<protocol::stun::TurnPingManagersBySocketId> turnPingManagersBySocketId;
    // The alias of this table names five types besides the manager: media description, context
    // manager, ICE connections, timer factory and logger. A change to that list also changes the
    // nested Factory type that WebrtcManagersBySocketIdFactory takes.
    const std::shared_ptr<DtlsMessageHandlerManagers> dtlsMessageHandlerManagersBySocketId;
};

}  // namespace webrtc
}  // namespace tavrin
