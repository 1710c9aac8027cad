#pragma once

#include <memory>

namespace tavrin {
namespace crypto {
class MessageDigestCalculator;
class OpenSslSystemContext;
class OpenSslTlsCertificateAndRsaKeyUtilities;
}  // namespace crypto
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace memory {
class BufferFactory;
}  // namespace memory
namespace protocol {
namespace dtls {
class DtlsContextManagerFactory;
class DtlsMessageHandlerManagerFactory;
class FingerprintVerifier;
class OpenSslDtlsHandlerFactory;
}  // namespace dtls
}  // namespace protocol
namespace threading {
class FutureFactory;
class IDispatcherFactory;
class ThreadSafeDispatchingDisposableFactory;
}  // namespace threading

namespace peer {

class CommonObjectFactory;
class StunObjectFactory;

// Builds and holds the DTLS layer that every peer connection is wired with, and owns the TLS library's
// process context: started when the factory is built, stopped when it is destroyed. One lives at a time.
class DtlsObjectFactory {
public:
    // Throws when another factory's context still lives.
    DtlsObjectFactory(const std::shared_ptr<CommonObjectFactory>& commonObjectFactory,
                      const std::shared_ptr<StunObjectFactory>& stunObjectFactory);
    ~DtlsObjectFactory();

    DtlsObjectFactory(const DtlsObjectFactory&) = delete;
    DtlsObjectFactory& operator=(const DtlsObjectFactory&) = delete;

    void Initialize();

    // A new factory with its own message reader chain on every call; needs Initialize.
    std::shared_ptr<protocol::dtls::DtlsMessageHandlerManagerFactory> CreateDtlsMessageHandlerManagerFactory() const;

    const std::shared_ptr<CommonObjectFactory> commonObjectFactory_;
    const std::shared_ptr<StunObjectFactory> stunObjectFactory_;
    std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    std::shared_ptr<const threading::FutureFactory> futureFactory_;
    std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> threadSafeDispatchingDisposableFactory_;
    std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    std::shared_ptr<crypto::OpenSslSystemContext> sslSystemContext_;
    std::shared_ptr<const crypto::MessageDigestCalculator> messageDigestCalculator_;
    std::shared_ptr<const crypto::OpenSslTlsCertificateAndRsaKeyUtilities> tlsCertificateAndRsaKeyUtilities_;
    std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    std::shared_ptr<const protocol::dtls::DtlsContextManagerFactory> dtlsContextManagerFactory_;
    std::shared_ptr<const protocol::dtls::OpenSslDtlsHandlerFactory> dtlsHandlerFactory_;
    std::shared_ptr<const protocol::dtls::FingerprintVerifier> fingerprintVerifier_;
};

}  // namespace peer
}  // namespace tavrin
