/*
 * Keeps the results of finished DTLS handshakes by address pair and tells listeners about
 * completed and failed ones. AddContext stores the keys and certificates, then triggers the
 * completion events of the ICE components that the pair serves; the disposable it returns takes
 * the entry out again. Separately, Initialize reads from the session description which media
 * sections expect a handshake and resolves a shared future with the answer. The context map has no
 * lock; the methods that use it assert one thread.
 */
#include "Dtls/DtlsContextManager.h"

#include "Common/Logging/LogStatement.h"
#include "Dtls/DtlsSdpAccessHelper.h"

namespace tavrin {
namespace protocol {
namespace dtls {

DtlsContextManager::DtlsContextManager(
    const std::shared_ptr<const IDtlsIceConnections>& iceConnections,
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : iceConnections_(iceConnections),
      tlsCertificateAndRsaKey_(tlsCertificateAndRsaKey),
      disposableFactory_(disposableFactory),
      dtlsHandshakeFailedEventHandler_(eventHandlerFactory->CreateEventHandler<HandshakeFailedEvent>()),
      logger_(logger) {
    // The events are all created here because triggering and registering look them up with at(),
    // which throws for an id that is not in the map.
    for (const IceComponentId componentId : {IceComponentId::kRtp, IceComponentId::kRtcp, IceComponentId::kUnknown}) {
        dtlsHandshakeCompleteEventHandlers_.emplace(componentId,
                                                    eventHandlerFactory->CreateEventHandler<HandshakeCompleteEvent>());
    }
    dtlsHandshakeExpectedPromise_ = futureFactory->CreatePromise<std::vector<bool>>(kHandshakeExpectedPromiseName);
    dtlsHandshakeExpectedFuture_ = dtlsHandshakeExpectedPromise_->GetFuture()->Share();
}

void DtlsContextManager::Initialize(const std::shared_ptr<IDtlsSessionDescription>& description) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const auto media = description->GetMediaDescriptions();
    dtlsHandshakeExpected_.reserve(dtlsHandshakeExpected_.size() + media.size());
    // One flag per media section, in the order of the description. Flags are appended: a call with
    // two sections followed by one with three leaves five in the member.
    for (const auto& section : media) {
        dtlsHandshakeExpected_.push_back(DtlsSdpAccessHelper::IsDtlsHandshakeExpected(*section));
    }
    // Only the first resolve counts: the flags a consumer saw never change.
    dtlsHandshakeExpectedPromise_->Resolve(dtlsHandshakeExpected_);
}

std::unique_ptr<disposable::IDisposable> DtlsContextManager::AddContext(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const std::shared_ptr<const DtlsSrtpKeyingMaterial>& srtpKeyingMaterial,
    const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>& tlsCertificateManager,
    std::vector<std::string>&& srtpProfiles, std::string&& profile) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    auto information = std::make_shared<DtlsContextInformation>(srtpKeyingMaterial, tlsCertificateManager, addressPair,
                                                                std::move(srtpProfiles), std::move(profile));
    // Stored before the listeners are told, so one that asks for the contexts finds this one. A
    // new handshake on the same pair replaces the old entry.
    dtlsContextInformations_.insert_or_assign(*addressPair, information);

    std::shared_ptr<IDtlsIceConnection> connection;
    if (iceConnections_ != nullptr && iceConnections_->TryGetConnection(*addressPair, &connection)) {
        // One connection can serve several components, for example RTP and RTCP on the same pair;
        // the event of each is triggered.
        for (const IceComponentId componentId : connection->GetComponentIds()) {
            dtlsHandshakeCompleteEventHandlers_.at(componentId)->Trigger(addressPair, information);
        }
    } else {
        // Without a known connection the component can't be told, so the listeners of all three
        // ids are triggered.
        for (const auto& entry : dtlsHandshakeCompleteEventHandlers_) {
            entry.second->Trigger(addressPair, information);
        }
    }
    // The callback holds a strong reference, so the manager stays alive as long as the disposable
    // may still call it.
    return disposableFactory_->CreateAnyDisposable(
        [self = shared_from_this(), addressPair] { self->RemoveContext(addressPair); });
}

void DtlsContextManager::RemoveContext(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "delete context from DtlsContextManager");
    // Erasing a pair that is not in the map does nothing, so a direct call followed by the
    // disposal removes the entry just once.
    dtlsContextInformations_.erase(*addressPair);
}

// Touches no context and so asserts no thread; the pair need not have been added before.
void DtlsContextManager::ReportHandshakeFailure(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair, const std::string& reason) {
    TAVRIN_LOG(logger_, Warn) << "DTLS handshake failed on [" << *addressPair << "]: " << reason;
    dtlsHandshakeFailedEventHandler_->Trigger(addressPair, reason);
}

// Appends without clearing and reports whether the vector is non-empty afterwards, so pass an
// empty one to learn whether contexts exist.
bool DtlsContextManager::TryGetDtlsContextInformations(
    std::vector<std::shared_ptr<DtlsContextInformation>>* contexts) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "get context from DtlsContextManager");
    for (const auto& entry : dtlsContextInformations_) {
        contexts->push_back(entry.second);
    }
    return !contexts->empty();
}

std::unique_ptr<disposable::IDisposable> DtlsContextManager::RegisterDtlsHandshakeCompleteHandler(
    IceComponentId componentId, const HandshakeCompleteListenerType& handler) {
    return dtlsHandshakeCompleteEventHandlers_.at(componentId)->AddListener(handler, "");
}

std::unique_ptr<disposable::IDisposable> DtlsContextManager::RegisterDtlsHandshakeFailedHandler(
    const HandshakeFailedListenerType& handler) {
    return dtlsHandshakeFailedEventHandler_->AddListener(handler, "");
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
