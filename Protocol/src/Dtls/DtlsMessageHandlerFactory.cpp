/*
 * Assembles everything one DTLS handler needs for one address pair and returns the finished
 * handler. The objects given at construction are reused for every handler, while the response
 * monitor, socket sender, key factory and certificate manager factory are made afresh in each
 * call. The factory keeps no record of what it creates, so the caller decides how long a handler
 * lives.
 */
#include "Protocol/Dtls/DtlsMessageHandlerFactory.h"

#include "Common/Generic/TrivialFactory.h"
#include "Dtls/DtlsMessageHandler.h"
#include "Dtls/DtlsMessageSocketSender.h"

namespace tavrin {
namespace protocol {
namespace dtls {

// The fingerprint verifier is the only collaborator built here instead of passed in; one const
// instance serves all handlers of this factory.
DtlsMessageHandlerFactory::DtlsMessageHandlerFactory(
    const std::shared_ptr<const DtlsMessageReader>& dtlsMessageReader,
    const std::shared_ptr<const DtlsMessageResponseMonitorFactory>& dtlsMessageResponseMonitorFactory,
    const std::shared_ptr<const tavrin::crypto::MessageDigestCalculator>& messageDigestCalculator,
    const std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory>&
        threadSafeDispatchingDisposableFactory)
    : dtlsMessageReader_(dtlsMessageReader),
      dtlsMessageResponseMonitorFactory_(dtlsMessageResponseMonitorFactory),
      messageDigestCalculator_(messageDigestCalculator),
      fingerprintVerifier_(std::make_shared<const FingerprintVerifier>()),
      threadSafeDispatchingDisposableFactory_(threadSafeDispatchingDisposableFactory) {}

std::shared_ptr<DtlsMessageHandler> DtlsMessageHandlerFactory::CreateDtlsMessageHandler(
    const std::chrono::milliseconds& initialRetransmissionTimeout, const std::optional<std::string>& localUsername,
    const RemoteMediaRetrieverType& remoteSdpMediaRetriever,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const std::shared_ptr<IDtlsContextManager>& contextManager, const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger) const {
    using CertificateManagerFactory =
        generic::TrivialFactory<tavrin::crypto::TlsCertificateManager, tavrin::crypto::TlsCertificateManager,
                                meta::TypeList<>, meta::TypeList<>>;
    // The monitor has to exist before the handler, which takes it as an argument. Both receive the
    // same engine, so the flights that the monitor watches belong to the handshake that the
    // handler drives.
    const auto responseMonitor = DtlsMessageResponseMonitor::CreateDtlsMessageResponseMonitor(
        timerFactory, dtlsMessageResponseMonitorFactory_->timeProvider, logger, initialRetransmissionTimeout,
        addressPair, dtlsHandler, dtlsMessageResponseMonitorFactory_->eventHandlerFactory);
    // The retriever is passed on as a callable and not called here, so the remote description may
    // still arrive after the handler exists.
    return DtlsMessageHandler::CreateDtlsMessageHandler(
        dtlsHandler, std::make_shared<DtlsMessageSocketSender>(dtlsMessageReader_, logger), contextManager,
        responseMonitor, localUsername, threadSafeDispatchingDisposableFactory_,
        std::make_shared<const tavrin::crypto::TlsCertificateAndRsaKeyFactory>(messageDigestCalculator_),
        std::make_shared<const CertificateManagerFactory>(), fingerprintVerifier_, messageDigestCalculator_,
        remoteSdpMediaRetriever, logger);
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
