/*
 * Wires up the objects a peer needs to speak DTLS over OpenSSL, using services borrowed from a
 * CommonObjectFactory. Construction starts the SSL environment, Initialize then builds the
 * longer-lived parts, and CreateDtlsMessageHandlerManagerFactory joins one of them to a newly
 * built chain of message readers and handlers. The SSL context ties these steps together: the
 * constructor starts it, the handler factory watches it weakly and the destructor shuts it down.
 */
#include "Peer/DtlsObjectFactory.h"

#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslSystemContext.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Dtls/DtlsActiveConnectionInitiatorFactory.h"
#include "Protocol/Dtls/DtlsContextManagerFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerManagerFactory.h"
#include "Protocol/Dtls/DtlsMessageReader.h"
#include "Protocol/Dtls/DtlsMessageResponseMonitorFactory.h"
#include "Protocol/Dtls/FingerprintVerifier.h"
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"
#include "Protocol/Dtls/Parsing/DtlsMessageContentReaderFactory.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeaderReader.h"
#include "Protocol/Dtls/Parsing/DtlsMessageReaderFactory.h"

namespace tavrin {
namespace peer {

// The borrowed services are read through the commonObjectFactory argument while the members are
// initialised, so that pointer must be non-null and its services must already exist. A service
// created there later would not reach this object.
DtlsObjectFactory::DtlsObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
                                     const std::shared_ptr<StunObjectFactory>& stunObjectFactory)
    : commonObjectFactory_(commonObjectFactory),
      stunObjectFactory_(stunObjectFactory),
      bufferFactory_(commonObjectFactory->bufferFactory_),
      disposableFactory_(commonObjectFactory->disposableFactory_),
      eventHandlerFactory_(commonObjectFactory->eventHandlerFactory_),
      futureFactory_(commonObjectFactory->futureFactory_),
      threadSafeDispatchingDisposableFactory_(commonObjectFactory->threadSafeDispatchingDisposableFactory_),
      dispatcherFactory_(commonObjectFactory->dispatcherFactory_),
      sslSystemContext_(std::make_shared<crypto::OpenSslSystemContext>()),
      messageDigestCalculator_(commonObjectFactory->messageDigestCalculator_),
      tlsCertificateAndRsaKeyUtilities_(commonObjectFactory->tlsCertificateAndRsaKeyUtilities_),
      timeProvider_(commonObjectFactory->timeProvider_) {
    // The library itself is set up once per process and never cleaned up, so a later context starts again.
    sslSystemContext_->InitializeSslEnvironment();
}

DtlsObjectFactory::~DtlsObjectFactory() {
    // A destructor body runs before the members are released, so dtlsHandlerFactory_ still exists
    // here although its context is being shut down.
    sslSystemContext_->ShutdownSslEnvironment();
}

// Must run before CreateDtlsMessageHandlerManagerFactory, which passes on dtlsHandlerFactory_ as
// it finds it and would otherwise hand over a null pointer. A second call replaces all three
// objects.
void DtlsObjectFactory::Initialize() {
    dtlsContextManagerFactory_ = std::make_shared<const protocol::dtls::DtlsContextManagerFactory>(
        eventHandlerFactory_, disposableFactory_, futureFactory_);
    // The weak pointer keeps the handler factory from prolonging the life of the SSL context. Once
    // the last strong reference is gone, locking it yields null.
    dtlsHandlerFactory_ = std::make_shared<const protocol::dtls::OpenSslDtlsHandlerFactory>(
        std::weak_ptr<const crypto::OpenSslSystemContext>(sslSystemContext_), tlsCertificateAndRsaKeyUtilities_,
        bufferFactory_, disposableFactory_);
    fingerprintVerifier_ = std::make_shared<const protocol::dtls::FingerprintVerifier>();
}

std::shared_ptr<protocol::dtls::DtlsMessageHandlerManagerFactory>
DtlsObjectFactory::CreateDtlsMessageHandlerManagerFactory() const {
    const auto contentReaderFactory =
        std::make_shared<const protocol::dtls::parsing::DtlsMessageContentReaderFactory>();
    const auto headerReader = std::make_shared<const protocol::dtls::parsing::DtlsMessageHeaderReader>();
    const auto readerFactory =
        std::make_shared<const protocol::dtls::parsing::DtlsMessageReaderFactory>(contentReaderFactory);
    // One reader serves both the message handler factory and the manager factory below. Every call
    // of this method builds the chain anew.
    const auto messageReader = std::make_shared<const protocol::dtls::DtlsMessageReader>(headerReader, readerFactory);
    const auto initiatorFactory = std::make_shared<const protocol::dtls::DtlsActiveConnectionInitiatorFactory>();
    const auto responseMonitorFactory =
        std::make_shared<const protocol::dtls::DtlsMessageResponseMonitorFactory>(timeProvider_, eventHandlerFactory_);
    const auto messageHandlerFactory = std::make_shared<const protocol::dtls::DtlsMessageHandlerFactory>(
        messageReader, responseMonitorFactory, messageDigestCalculator_, threadSafeDispatchingDisposableFactory_);
    return std::make_shared<protocol::dtls::DtlsMessageHandlerManagerFactory>(messageHandlerFactory, initiatorFactory,
                                                                              dtlsHandlerFactory_, messageReader);
}

}  // namespace peer
}  // namespace tavrin
