/*
 * Builds DTLS message handler managers and later tells them which side starts the handshake.
 * CreateManager runs first and joins the factory's shared collaborators with the objects of one
 * connection. InitializeBasedOnActiveStatus then takes that manager, derives the role from the
 * local and remote media, and for the active role also creates the initiator, whose lifetime is
 * tied to the local media.
 */
#include "Protocol/Dtls/DtlsMessageHandlerManagerFactory.h"

#include "Common/Disposable/DisposableWrapper.h"
#include "Common/System/Checks.h"
#include "Dtls/DtlsMessageHandlerManager.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

// Makes a new logger on each call, but carries over the key of the given one, so the manager and
// the initiator log under the same key.
std::shared_ptr<logging::Logger> MakeDtlsLogger(const std::shared_ptr<logging::Logger>& logger) {
    return std::make_shared<logging::Logger>("DTLS", logger->GetKey(), true);
}

}  // namespace

DtlsMessageHandlerManagerFactory::DtlsMessageHandlerManagerFactory(
    const std::shared_ptr<const DtlsMessageHandlerFactory>& dtlsMessageHandlerFactory,
    const std::shared_ptr<const DtlsActiveConnectionInitiatorFactory>& dtlsActiveConnectionInitiatorFactory,
    const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
    const std::shared_ptr<const DtlsMessageReader>& dtlsMessageReader)
    : dtlsMessageHandlerFactory_(dtlsMessageHandlerFactory),
      dtlsActiveConnectionInitiatorFactory_(dtlsActiveConnectionInitiatorFactory),
      openSslDtlsHandlerFactory_(openSslDtlsHandlerFactory),
      dtlsMessageReader_(dtlsMessageReader) {}

std::shared_ptr<IDtlsMessageHandlerManager> DtlsMessageHandlerManagerFactory::CreateManager(
    const network::SocketId& /*socketId*/, const std::shared_ptr<const IDtlsMediaDescription>& localMedia,
    const std::shared_ptr<IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<const IDtlsIceConnections>& iceConnections,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger) const {
    std::string usernameFragment;
    // Stays empty when the media has no fragment, so the manager can tell a missing username from
    // an empty one.
    std::optional<std::string> localUsername;
    if (localMedia->TryGetIceUsernameFragment(&usernameFragment)) {
        localUsername = usernameFragment;
    }
    return std::make_shared<DtlsMessageHandlerManager>(localUsername, iceConnections, timerFactory,
                                                       openSslDtlsHandlerFactory_, dtlsMessageHandlerFactory_,
                                                       dtlsContextManager, dtlsMessageReader_, MakeDtlsLogger(logger));
}

void DtlsMessageHandlerManagerFactory::InitializeBasedOnActiveStatus(
    const std::shared_ptr<IDtlsIceConnections>& iceConnections,
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
    const std::shared_ptr<IDtlsMessageHandlerManager>& dtlsMessageHandlerManager,
    const std::shared_ptr<IDtlsMediaDescription>& localMedia,
    const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia,
    const std::shared_ptr<logging::Logger>& logger) const {
    const auto dtlsLogger = MakeDtlsLogger(logger);
    const bool secure = localMedia->UsesSecureRtpProfile();
    // Without a secure RTP profile the role is passive and the setup attributes are not consulted,
    // so false covers both a passive peer and media that needs no DTLS.
    const bool isActive = secure && OpenSslDtlsHandlerFactory::IsActive(localMedia, remoteMedia);
    // Must come before the initiator is created: the initiator receives this manager, which by
    // then has to know its role and the remote media. The passive side needs this call too.
    dtlsMessageHandlerManager->Initialize(isActive, remoteMedia);
    if (!isActive) {
        return;
    }
    // The initiator factory takes the concrete class, not the interface. The cast is reached only
    // for the active role, so a foreign implementation fails the check there and not on the
    // passive path.
    const auto manager = std::dynamic_pointer_cast<DtlsMessageHandlerManager>(dtlsMessageHandlerManager);
    TAVRIN_CHECK(manager != nullptr, "The DTLS message handler manager must come from CreateManager");
    auto initiator = dtlsActiveConnectionInitiatorFactory_->CreateDtlsActiveConnectionInitiator(
        iceConnections, openSslDtlsHandlerFactory_, tlsCertificateAndRsaKey, manager, dtlsLogger);
    // The local media keeps the initiator alive; nothing else holds it.
    localMedia->AddDisposableRegistration(std::make_unique<disposable::DisposableWrapper<>>(std::move(initiator)));
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
