/*
 * Creates DTLS engines bound to a socket and works out which end of a session takes the active
 * role. Creation gathers the certificate, the key and a Diffie-Hellman parameter, initializes a
 * handler as client or server and, once that has succeeded, ties its shutdown to the disposal of
 * the socket. The role decision looks only at the local and remote media descriptions and yields a
 * value of the kind creation expects as isActive; passing it on is up to the caller.
 */
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Dtls/DtlsDiffieHellmanParameterManager.h"
#include "Dtls/DtlsSdpAccessHelper.h"
#include "Dtls/OpenSslDtlsHandler.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

constexpr SrtpProfileType kOfferedProfile = SrtpProfileType::kSrtpAes128CmSha1_80;

}  // namespace

// The Diffie-Hellman manager is made once here, so the handlers of one factory draw their
// parameters from the same manager. The system context is held weakly: the factory doesn't keep it
// alive.
OpenSslDtlsHandlerFactory::OpenSslDtlsHandlerFactory(
    const std::weak_ptr<const tavrin::crypto::OpenSslSystemContext>& systemContext,
    const std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities>& utilities,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : systemContext_(systemContext),
      tlsCertificateAndRsaKeyUtilities_(utilities),
      diffieHellmanParameterManager_(std::make_shared<DtlsDiffieHellmanParameterManager>()),
      bufferFactory_(bufferFactory),
      disposableFactory_(disposableFactory) {}

OpenSslDtlsHandlerFactory::~OpenSslDtlsHandlerFactory() = default;

// Returns nullptr when the engine can't be initialized, so callers must test the result. In that
// case nothing has been added to the socket.
std::shared_ptr<IOpenSslDtlsHandler> OpenSslDtlsHandlerFactory::CreateOpenSslDtlsHandler(
    bool isActive, const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& tlsCertificateAndRsaKey,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::optional<std::chrono::microseconds>& roundTripTime,
    const std::shared_ptr<logging::Logger>& logger) const {
    const auto certificate = tlsCertificateAndRsaKey->GetTlsCertificate();
    const auto key = tlsCertificateAndRsaKey->GetRsaKey();
    const auto diffieHellmanParameter = diffieHellmanParameterManager_->GetDiffieHellmanParameter();
    // The strong reference keeps the system context alive until this function returns, which
    // covers the OpenSSL calls made during initialization.
    const auto systemContext = systemContext_.lock();
    TAVRIN_CHECK(systemContext != nullptr && systemContext->IsSslEnvironmentInitialized(),
                 "DtlsMessageHandler shouldn't be created if the OpenSslSystemContext hasn't been initialized.");

    auto handler = std::make_shared<OpenSslDtlsHandler>(addressPair->GetName(), bufferFactory_,
                                                        tlsCertificateAndRsaKeyUtilities_, logger);
    TAVRIN_LOG(logger, Info) << "Creating OpenSslDtlsHandler as " << (isActive ? "client" : "server") << " for ["
                             << *addressPair << "] on [" << *socket << "] with RTT ["
                             << (roundTripTime ? std::to_string(roundTripTime->count()) + "us" : std::string("N/A"))
                             << "]";
    const bool initialized =
        isActive ? handler->InitializeConnectionAsClient(kOfferedProfile, certificate, key, diffieHellmanParameter)
                 : handler->InitializeConnectionAsServer(kOfferedProfile, certificate, key, diffieHellmanParameter);
    if (!initialized) {
        // An engine without a connection would refuse every datagram: nobody gets it.
        TAVRIN_LOG(logger, Warn) << "Unable to initialize OpenSslDtlsHandler as " << (isActive ? "client" : "server")
                                 << " for [" << *addressPair << "]";
        return nullptr;
    }

    // The callback below is handed to the socket itself. Capturing the socket strongly there could
    // make it keep itself alive, hence the weak pointer.
    std::weak_ptr<network::ISocketReaderWriter> weakSocket = socket;
    socket->AddDisposable(disposableFactory_->CreateAllDisposable([handler, weakSocket] {
        if (const auto alive = weakSocket.lock()) {
            // The shutdown goes through the socket's Dispatch and isn't called directly, since the
            // handler asserts that its traffic methods stay on one thread. Both lambdas hold the
            // handler, so it survives until the dispatched call has run. If the socket is already
            // gone, no shutdown is dispatched.
            alive->Dispatch([handler] { handler->ShutdownConnection(); },
                            "OpenSslDtlsHandlerFactory::CreateOpenSslDtlsHandler shutdown");
        }
    }));
    return handler;
}

// True when this end has to act as client. Local actpass with remote passive gives true; local
// actpass with remote active gives false, and so does actpass on both ends.
bool OpenSslDtlsHandlerFactory::IsActive(const std::shared_ptr<const IDtlsMediaDescription>& localMedia,
                                         const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia) {
    DtlsSetupRole localRole = DtlsSetupRole::kActpass;
    TAVRIN_CHECK(localMedia->TryGetSetupRole(&localRole), "Setup Entry needs to be in the local SDP");
    DtlsSetupRole remoteRole = DtlsSetupRole::kActpass;
    // A missing setup role is tolerated from the remote end and means not active, whereas the
    // local description must have one.
    if (!remoteMedia->TryGetSetupRole(&remoteRole)) {
        return false;
    }
    // Stands before the conflict check, so a remote description with a crypto attribute gives
    // false even where the two roles would clash.
    if (DtlsSdpAccessHelper::HasCryptoAttribute(*remoteMedia)) {
        return false;
    }
    TAVRIN_CHECK(!(localRole == DtlsSetupRole::kActive && remoteRole == DtlsSetupRole::kActive) &&
                     !(localRole == DtlsSetupRole::kPassive && remoteRole == DtlsSetupRole::kPassive),
                 "DTLS setup roles conflict: local [" << localRole << "] and remote [" << remoteRole << "]");
    return localRole == DtlsSetupRole::kActive || remoteRole == DtlsSetupRole::kPassive;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
