/*
 * Wraps STUN connections so that DTLS code can use them through its ICE connection interfaces. One
 * class forwards questions to a single connection; the other finds connections by address pair or
 * wraps new ones as the manager announces them. Wrappers are made on demand and share ownership of
 * the connection beneath.
 */
#include "Protocol/Dtls/StunDtlsIceConnections.h"

#include "Common/System/Checks.h"
#include "Protocol/Stun/StunCandidate.h"

namespace tavrin {
namespace protocol {
namespace dtls {

StunDtlsIceConnection::StunDtlsIceConnection(std::shared_ptr<stun::StunConnection> connection)
    : connection_(std::move(connection)) {
    // Tests the member because the parameter has already been moved from. The other methods
    // dereference connection_ without a check and rely on this one.
    TAVRIN_CHECK(connection_ != nullptr, "No STUN connection");
}

// Can return null, so callers have to test the result as Print does.
std::shared_ptr<network::SenderReceiverSocketAddressPair> StunDtlsIceConnection::GetAddressPair() const {
    const auto pair = connection_->TryGetSenderReceiverSocketAddressPair();
    return pair ? *pair : nullptr;
}

std::optional<std::chrono::microseconds> StunDtlsIceConnection::GetLastVerifiedRoundTripTime() const {
    const auto pingPong = connection_->GetLastVerifiedLocallyInitiatedPingPongTime();
    if (!pingPong) {
        return std::nullopt;
    }
    // The cast drops fractions of a microsecond: 1999 nanoseconds would become 1 microsecond.
    return std::chrono::duration_cast<std::chrono::microseconds>(pingPong->difference);
}

// Gives one entry per component id of the candidate, in the same order and with duplicates kept.
// An empty list means there is no candidate or it names no components.
std::vector<IceComponentId> StunDtlsIceConnection::GetComponentIds() const {
    std::vector<IceComponentId> components;
    const auto& candidate = connection_->GetCandidate();
    if (!candidate) {
        return components;
    }
    for (const auto component : candidate->componentIds) {
        switch (component) {
            case sdp::SdpCandidateAttributeComponentIdType::kRtp:
                components.push_back(IceComponentId::kRtp);
                break;
            case sdp::SdpCandidateAttributeComponentIdType::kRtcp:
                components.push_back(IceComponentId::kRtcp);
                break;
            default:
                // An unmapped id still gets an entry, so it can be told apart from a missing
                // candidate.
                components.push_back(IceComponentId::kUnknown);
                break;
        }
    }
    return components;
}

bool StunDtlsIceConnection::IsLocalStunDisabled() const {
    return connection_->GetCredentials(stun::StunLocalRemoteType::kLocal).disabled;
}

void StunDtlsIceConnection::Print(std::ostream* stream) const {
    *stream << "StunDtlsIceConnection[";
    if (const auto pair = GetAddressPair()) {
        pair->Print(stream);
    }
    *stream << "]";
}

StunDtlsIceConnections::StunDtlsIceConnections(std::shared_ptr<stun::StunConnectionManager> manager)
    : manager_(std::move(manager)) {
    TAVRIN_CHECK(manager_ != nullptr, "No STUN connection manager");
}

bool StunDtlsIceConnections::TryGetConnection(const network::SenderReceiverSocketAddressPair& addressPair,
                                              std::shared_ptr<IDtlsIceConnection>* connection) const {
    const auto& index = manager_->GetStunConnectionCollection()->GetAddressPairToStunConnection();
    // The lookup key is made of the local socket id and the remote address taken from the pair. An
    // entry that holds a null connection is treated as not found, and *connection is then left
    // unchanged.
    const auto found = index.find(network::LocalSocketIdAndRemoteAddress::FromPair(addressPair));
    if (found == index.end() || !found->second) {
        return false;
    }
    *connection = std::make_shared<StunDtlsIceConnection>(found->second);
    return true;
}

std::unique_ptr<disposable::IDisposable> StunDtlsIceConnections::RegisterNewConnectionEventHandler(
    const NewConnectionListenerType& listener) {
    // The lambda copies the listener because it is called after this method has returned. Each
    // announced connection gets a new wrapper, and the listener's result is handed back to the
    // manager.
    return manager_->RegisterNewStunConnectionEventHandler(
        [listener](const std::shared_ptr<stun::StunConnection>& connection,
                   const std::shared_ptr<network::ISocketReaderWriter>& socket) {
            return listener(std::make_shared<StunDtlsIceConnection>(connection), socket);
        });
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
