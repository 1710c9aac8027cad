#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Disposable/IWrappableInDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Dtls/IDtlsContextManager.h"
#include "Protocol/Rtcp/IHandshakeStatus.h"
#include "Protocol/Sdp/SdpMedia.h"
#include "Protocol/Stun/StunConnection.h"
#include "Protocol/Stun/StunConnectionCollection.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// The media gate of one section as a future: once the DTLS context manager knows which sections
// expect DTLS, it waits for a new STUN connection and, where the section expects it, a completed DTLS
// handshake of component 1 (stored only after the peer's fingerprint verified), and resolves with the
// address pair of the event that completed the set. A refused handshake never resolves it; destroyed
// unresolved, its future fails as a broken promise. Driven on the connection's network thread
// (checked, log only); the future may be waited on or continued from any thread.
class HandshakeStatusFuture final : public disposable::IWrappableInDisposable,
                                    public std::enable_shared_from_this<HandshakeStatusFuture> {
public:
    using AddressPair = std::shared_ptr<network::SenderReceiverSocketAddressPair>;

    static std::shared_ptr<HandshakeStatusFuture> CreateHandshakeStatusFuture(
        const std::shared_ptr<sdp::SdpMedia>& media,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<rtcp::IHandshakeStatus>& handshakeStatus,
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);
    // The same with a new, empty handshake status of its own.
    static std::shared_ptr<HandshakeStatusFuture> CreateHandshakeStatusFuture(
        const std::shared_ptr<sdp::SdpMedia>& media,
        const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
        const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
        const std::shared_ptr<const threading::FutureFactory>& futureFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    HandshakeStatusFuture(const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
                          const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
                          const std::shared_ptr<rtcp::IHandshakeStatus>& handshakeStatus,
                          const std::shared_ptr<const threading::FutureFactory>& futureFactory);
    ~HandshakeStatusFuture() override;

    // Arms the gate for the section at this index of the description; needs shared ownership.
    void Initialize(uint64_t mediaIndex);

    const std::shared_ptr<threading::ISharedFuture<AddressPair>>& GetHandshakeCompleteFuture() const {
        return handshakeFuture_;
    }

    void HandleStunNewConnectionEvent(const std::shared_ptr<stun::StunConnection>& stunConnection,
                                      const std::shared_ptr<network::ISocketReaderWriter>& socket);
    void HandleDtlsHandshakeCompleteHandler(const AddressPair& addressPair,
                                            const std::shared_ptr<dtls::DtlsContextInformation>& context);

private:
    void Arm(uint64_t mediaIndex, const std::vector<bool>& dtlsHandshakeExpected);

    const std::shared_ptr<stun::StunConnectionCollection> stunConnectionCollection_;
    const std::shared_ptr<dtls::IDtlsContextManager> dtlsContextManager_;
    const std::shared_ptr<rtcp::IHandshakeStatus> handshakeStatus_;
    const std::shared_ptr<threading::IPromise<AddressPair>> handshakePromise_;
    const std::shared_ptr<threading::ISharedFuture<AddressPair>> handshakeFuture_;
    disposable::DisposableList registrations_;
    threading::ThreadAsserter threadAsserter_;
    std::unique_ptr<threading::IUniqueFuture<void>> initializationContinuation_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
