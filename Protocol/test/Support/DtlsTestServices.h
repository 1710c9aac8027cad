/*
 * Holds the services a DTLS test needs, wired once by the constructor and then read directly as
 * public fields. DtlsTestPeer takes the context manager factory, the message handler manager
 * factory and the logger from here, so peers built over one instance share them. The other fields
 * are the building blocks of those factories, within reach of a test that uses one directly.
 */
#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslSystemContext.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Protocol/Dtls/DtlsActiveConnectionInitiatorFactory.h"
#include "Protocol/Dtls/DtlsContextManagerFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerFactory.h"
#include "Protocol/Dtls/DtlsMessageHandlerManagerFactory.h"
#include "Protocol/Dtls/DtlsMessageReader.h"
#include "Protocol/Dtls/DtlsMessageResponseMonitorFactory.h"
#include "Protocol/Dtls/IDtlsMediaDescription.h"
#include "Protocol/Dtls/OpenSslDtlsHandlerFactory.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include "CommonTest/ThreadingTestServices.h"

#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// The DTLS object graph as the system's DTLS object factory wires it, over a time provider of the
// test's choice.
struct DtlsTestServices {
    // The time provider serves DTLS response monitoring; the test certificates are made with a
    // clock of their own in DtlsTestIdentities.
    explicit DtlsTestServices(const std::shared_ptr<const environment::ITimeProvider>& timeProvider);

    // Must stay ahead of the factories below: the constructor's initializers copy some of them out
    // of it, and C++ initializes fields in declaration order, not in the order the list is
    // written.
    tavrin::test::ThreadingTestServices threading;
    std::shared_ptr<const memory::BufferFactory> bufferFactory;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory;
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory;
    std::shared_ptr<threading::FutureFactory> futureFactory;
    std::shared_ptr<const tavrin::crypto::MessageDigestCalculator> messageDigestCalculator;
    std::shared_ptr<const DtlsMessageReader> dtlsMessageReader;
    // This field and the three below start out null and are assigned in the constructor body.
    std::shared_ptr<const OpenSslDtlsHandlerFactory> openSslDtlsHandlerFactory;
    std::shared_ptr<const DtlsMessageHandlerFactory> dtlsMessageHandlerFactory;
    std::shared_ptr<const DtlsMessageHandlerManagerFactory> dtlsMessageHandlerManagerFactory;
    std::shared_ptr<const DtlsContextManagerFactory> dtlsContextManagerFactory;
    std::shared_ptr<logging::Logger> logger;
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
