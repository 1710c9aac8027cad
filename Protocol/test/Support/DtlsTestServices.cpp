/*
 * Builds the DTLS factories bottom up, so each one receives collaborators that already exist. The
 * basic services are set in the initializer list, some of them taken from threading; the body then
 * makes the OpenSSL and message handler factories and joins them in the manager factory. The
 * caller's time provider goes to the response monitor factory alone.
 */
#include "ProtocolTest/DtlsTestServices.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

DtlsTestServices::DtlsTestServices(const std::shared_ptr<const environment::ITimeProvider>& timeProvider)
    : bufferFactory(std::make_shared<const memory::BufferFactory>()),
      disposableFactory(threading.disposableFactory),
      eventHandlerFactory(threading.eventHandlerFactory),
      futureFactory(threading.futureFactory),
      messageDigestCalculator(std::make_shared<const tavrin::crypto::MessageDigestCalculator>()),
      dtlsMessageReader(DtlsMessageReader::Create()),
      logger(std::make_shared<logging::Logger>("DtlsTest", boost::none, false)) {
    // SystemContext() starts the TLS environment if nothing has done so yet, which puts that step
    // ahead of any handler this factory makes.
    openSslDtlsHandlerFactory = std::make_shared<const OpenSslDtlsHandlerFactory>(
        DtlsTestIdentities::SystemContext(), DtlsTestIdentities::Utilities(), bufferFactory, disposableFactory);
    dtlsMessageHandlerFactory = std::make_shared<const DtlsMessageHandlerFactory>(
        dtlsMessageReader, std::make_shared<const DtlsMessageResponseMonitorFactory>(timeProvider, eventHandlerFactory),
        messageDigestCalculator,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(disposableFactory,
                                                                                  threading.dispatcherFactory));
    // Takes the two factories made above, so it has to stay below them; moved up, it would be
    // given null pointers.
    dtlsMessageHandlerManagerFactory = std::make_shared<const DtlsMessageHandlerManagerFactory>(
        dtlsMessageHandlerFactory, std::make_shared<const DtlsActiveConnectionInitiatorFactory>(),
        openSslDtlsHandlerFactory, dtlsMessageReader);
    dtlsContextManagerFactory =
        std::make_shared<const DtlsContextManagerFactory>(eventHandlerFactory, disposableFactory, futureFactory);
}

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
