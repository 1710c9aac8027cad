#pragma once

#include "Protocol/Dtls/IDtlsIceConnections.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionManager.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {

// A STUN connection as the DTLS layer sees it; prints its address pair only.
class StunDtlsIceConnection final : public IDtlsIceConnection {
public:
    explicit StunDtlsIceConnection(std::shared_ptr<stun::StunConnection> connection);

    std::shared_ptr<network::SenderReceiverSocketAddressPair> GetAddressPair() const override;
    std::optional<std::chrono::microseconds> GetLastVerifiedRoundTripTime() const override;
    std::vector<IceComponentId> GetComponentIds() const override;
    bool IsLocalStunDisabled() const override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<stun::StunConnection> connection_;
};

// The validated pairs of a socket's STUN connection manager, as the DTLS layer reads them.
class StunDtlsIceConnections final : public IDtlsIceConnections {
public:
    explicit StunDtlsIceConnections(std::shared_ptr<stun::StunConnectionManager> manager);

    bool TryGetConnection(const network::SenderReceiverSocketAddressPair& addressPair,
                          std::shared_ptr<IDtlsIceConnection>* connection) const override;
    std::unique_ptr<disposable::IDisposable> RegisterNewConnectionEventHandler(
        const NewConnectionListenerType& listener) override;

private:
    const std::shared_ptr<stun::StunConnectionManager> manager_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
