/*
 * Declares the in-memory context manager: one map from address pair to handshake result, a
 * completion event per ICE component, one failure event and one promise for the handshake
 * expectations. Writers and readers of the map meet on one thread, checked by the asserter, while
 * the events and the shared future carry the news to the rest of the program. An instance must be
 * owned by a shared_ptr before AddContext is called, because the returned disposable captures the
 * manager.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandler.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Dtls/AddressPairKey.h"
#include "Protocol/Dtls/IDtlsContextManager.h"

#include <map>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace dtls {

class DtlsContextManager : public IDtlsContextManager, public std::enable_shared_from_this<DtlsContextManager> {
public:
    using HandshakeCompleteEvent = event::EventHandler<const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                                       const std::shared_ptr<DtlsContextInformation>&>;
    using HandshakeFailedEvent =
        event::EventHandler<const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const std::string&>;

    static constexpr const char* kHandshakeExpectedPromiseName = "DtlsHandshakeExpected";

    DtlsContextManager(const std::shared_ptr<const IDtlsIceConnections>& iceConnections,
                       const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                       const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                       const std::shared_ptr<const threading::FutureFactory>& futureFactory,
                       const std::shared_ptr<logging::Logger>& logger);

    // Not part of construction: until the first call, the future from
    // GetDtlsHandshakeExpectedFuture stays unresolved.
    void Initialize(const std::shared_ptr<IDtlsSessionDescription>& description) override;
    // The two rvalue arguments are moved from. The returned disposable undoes the registration, so
    // the caller keeps it for as long as the context should be found.
    std::unique_ptr<disposable::IDisposable> AddContext(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
        const std::shared_ptr<const DtlsSrtpKeyingMaterial>& srtpKeyingMaterial,
        const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>& tlsCertificateManager,
        std::vector<std::string>&& srtpProfiles, std::string&& profile) override;
    void RemoveContext(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) override;
    // Only logs and triggers the failure event; a context stored for the pair stays.
    void ReportHandshakeFailure(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
                                const std::string& reason) override;
    // Hands out shared pointers to the stored objects, so a context remains usable after its entry
    // is removed.
    bool TryGetDtlsContextInformations(std::vector<std::shared_ptr<DtlsContextInformation>>* contexts) const override;
    std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeCompleteHandler(
        IceComponentId componentId, const HandshakeCompleteListenerType& handler) override;
    std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeFailedHandler(
        const HandshakeFailedListenerType& handler) override;
    // Can be called before Initialize, since the future is created together with its promise in
    // the constructor.
    std::shared_ptr<threading::ISharedFuture<std::vector<bool>>> GetDtlsHandshakeExpectedFuture() const override {
        return dtlsHandshakeExpectedFuture_;
    }
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> GetTlsCertificateAndRsaKey() const override {
        return tlsCertificateAndRsaKey_;
    }

private:
    // May be null; AddContext then triggers the completion event of every component.
    const std::shared_ptr<const IDtlsIceConnections> iceConnections_;
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> tlsCertificateAndRsaKey_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    // Ordered, so that a pair without an ICE connection tells 1, 2 and 257 in that order.
    std::map<IceComponentId, std::shared_ptr<HandshakeCompleteEvent>> dtlsHandshakeCompleteEventHandlers_;
    const std::shared_ptr<HandshakeFailedEvent> dtlsHandshakeFailedEventHandler_;
    // Neither this nor the future is const, as both are assigned in the constructor's body: the
    // future is taken from the promise.
    std::shared_ptr<threading::IPromise<std::vector<bool>>> dtlsHandshakeExpectedPromise_;
    std::shared_ptr<threading::ISharedFuture<std::vector<bool>>> dtlsHandshakeExpectedFuture_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    std::vector<bool> dtlsHandshakeExpected_;
    // Keyed by the endpoints' values, not by pointer, so a pair object built elsewhere for the
    // same endpoints finds the entry.
    std::unordered_map<network::SenderReceiverSocketAddressPair, std::shared_ptr<DtlsContextInformation>,
                       AddressPairHash, AddressPairEqual>
        dtlsContextInformations_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
