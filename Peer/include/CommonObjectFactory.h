#pragma once

#include "Common/Crypto/ITlsCertificateAndRsaKey.h"
#include "Common/Logging/LoggingBuilder.h"
#include "Common/OS/PlatformServices.h"
#include "Common/Observable/IObservable.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace tavrin {
namespace crypto {
class MessageDigestCalculator;
class OpenSslTlsCertificateAndRsaKeyUtilities;
}  // namespace crypto
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class IDeviceInfoProvider;
class ITimeProvider;
class ProcessUtilities;
class RunTimeInformationProvider;
class TimerManagerFactory;
}  // namespace environment
namespace event {
class EventHandlerFactory;
class SingleRegistrationEventHandlerFactory;
}  // namespace event
namespace exceptions {
class IExceptionCatcher;
class IExceptionPrinter;
class ISignalCatcher;
class IStackTraceProvider;
}  // namespace exceptions
namespace http {
class DecoderFactory;
class EncoderFactory;
class HttpSessionBuilderFactory;
class HttpSessionCacheBuilder;
class ISslContext;
}  // namespace http
namespace logging {
class ILoggingRequestHandler;
class Logger;
class Logging;
}  // namespace logging
namespace math {
class IntervalExponentialMovingAverageFactory;
class MedianFactory;
class RollingExtremumFactory;
class ThroughputCalculator;
class ThroughputCalculatorsFactory;
}  // namespace math
namespace memory {
class BufferFactory;
}  // namespace memory
namespace network {
class AcceptorManagerFactory;
class BackoffDelayCalculatorFactory;
class ConnectionManagerFactory;
class EndpointFactory;
class IInstrumentedSocketOptionsToDropStrategies;
class IpAddressFactory;
class ISocketDecoratorFactoryFactory;
class ISocketFactory;
struct InstrumentedSocketOptions;
class PassThroughSocketReaderWriterFactory;
class ResolverManagerFactory;
class SenderReceiverSocketAddressPairFactory;
class ServerFactoryFactory;
class TcpSocketFactory;
class UdpSocketFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
class ObservableUtilities;
}  // namespace observable
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace random {
class RandomNumberGeneratorFactory;
class UuidGenerator;
}  // namespace random
namespace statistics {
class PointFactory;
class TimeSeriesBuilderFactory;
class TimeSeriesRegistry;
}  // namespace statistics
namespace threading {
class ConcurrentDispatcherFactory;
class DispatcherFactory;
class FutureFactory;
class ProducerConsumerStrandFactory;
class ProducerConsumerThreadFactory;
class StrandFactory;
class ThreadFactory;
class ThreadSafeDispatchingDisposableFactory;
}  // namespace threading

namespace peer {

// The root of the object graph: the services every layer shares, built once by Initialize in a fixed
// order, each from members built before it, and only read afterwards.
class CommonObjectFactory {
public:
    using CertificateAndKey = std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>;
    using CertificateAndKeyObservable = observable::IObservable<CertificateAndKey, std::exception>;
    using ThroughputCalculatorFactory = generic::IFactory<math::ThroughputCalculator, meta::TypeList<>>;
    using HttpSessionCacheBuilderFactory = generic::IFactory<http::HttpSessionCacheBuilder, meta::TypeList<>>;

    static constexpr const char* kCertificateThreadName = "GenerateTlsCertificateAndRsaKey";

    // Makes the certificate and key on the certificate thread; throws when it cannot.
    using CertificateGenerator = std::function<CertificateAndKey()>;

    CommonObjectFactory() = default;
    // With a generator of the caller's own instead of the TLS library's (tests).
    explicit CommonObjectFactory(CertificateGenerator certificateGenerator);
    CommonObjectFactory(const CommonObjectFactory&) = delete;
    CommonObjectFactory& operator=(const CommonObjectFactory&) = delete;

    // Called once, right after construction, on the thread that creates the context. Without a
    // certificate one is generated on a detached thread while start-up goes on. Returns only after the
    // main queue has run the application-state notifier's set-up (at once on the main thread).
    //
    // UDP sockets count their throughput as "Actual". When any impairment option is set, sockets also
    // pass through the emulation, on a server thread of its own, and count as "Attempted" on the
    // application's side of it; the socket events then reach their handlers through a socket dispatcher.
    // Throws std::invalid_argument without a decorator factory-factory, or without a converter when an
    // option is set.
    void Initialize(std::optional<logging::LoggingBuilder> loggingBuilder,
                    const std::optional<CertificateAndKey>& tlsCertificateAndRsaKey,
                    const network::InstrumentedSocketOptions& instrumentedSocketOptions,
                    const std::shared_ptr<const network::IInstrumentedSocketOptionsToDropStrategies>&
                        instrumentedSocketOptionsToDropStrategies,
                    const std::shared_ptr<const network::ISocketDecoratorFactoryFactory>& socketDecoratorFactoryFactory,
                    const std::optional<uint64_t>& readConcurrencyMax = std::nullopt);
    // As the SDK context does without impairment: no options, the WebRTC layer's converter and
    // throughput-counting decorators.
    void Initialize(std::optional<logging::LoggingBuilder> loggingBuilder,
                    const std::optional<CertificateAndKey>& tlsCertificateAndRsaKey,
                    const std::optional<uint64_t>& readConcurrencyMax = std::nullopt);

    std::shared_ptr<network::ServerFactoryFactory> CreateServerFactoryFactory() const;
    // Replays the certificate and key to every subscriber, however late; a failed generation fails
    // every subscriber.
    std::shared_ptr<CertificateAndKeyObservable> CreateTlsCertificateAndRsaKeyObservable(
        const std::optional<CertificateAndKey>& tlsCertificateAndRsaKey) const;

    std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    std::shared_ptr<logging::Logger> logger_;
    std::shared_ptr<logging::Logging> logging_;
    std::shared_ptr<logging::ILoggingRequestHandler> loggingRequestHandler_;
    std::shared_ptr<environment::ITimeProvider> timeProvider_;
    std::shared_ptr<const environment::ProcessUtilities> processUtilities_;
    std::shared_ptr<CertificateAndKeyObservable> tlsCertificateAndRsaKeyObservable_;
    std::shared_ptr<const crypto::OpenSslTlsCertificateAndRsaKeyUtilities> tlsCertificateAndRsaKeyUtilities_;
    std::shared_ptr<const crypto::MessageDigestCalculator> messageDigestCalculator_;
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    std::shared_ptr<const event::SingleRegistrationEventHandlerFactory> singleRegistrationEventHandlerFactory_;
    std::shared_ptr<const os::PlatformServices::SocketManagerFactory> socketManagerFactory_;
    std::shared_ptr<network::ConnectionManagerFactory> connectionManagerFactory_;
    std::shared_ptr<network::ResolverManagerFactory> resolverManagerFactory_;
    std::shared_ptr<network::AcceptorManagerFactory> acceptorManagerFactory_;
    std::shared_ptr<const network::PassThroughSocketReaderWriterFactory> socketReaderWriterFactory_;
    std::shared_ptr<const network::SenderReceiverSocketAddressPairFactory> senderReceiverSocketAddressPairFactory_;
    std::shared_ptr<network::EndpointFactory> endpointFactory_;
    std::shared_ptr<network::IpAddressFactory> ipAddressFactory_;
    std::shared_ptr<network::UdpSocketFactory> udpSocketFactory_;
    std::shared_ptr<network::TcpSocketFactory> tcpSocketFactory_;
    std::shared_ptr<network::ISocketFactory> socketFactory_;
    std::shared_ptr<network::ServerFactoryFactory> serverFactoryFactory_;
    std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    std::shared_ptr<environment::TimerManagerFactory> timerManagerFactory_;
    std::shared_ptr<random::RandomNumberGeneratorFactory> randomNumberGeneratorFactory_;
    std::shared_ptr<random::UuidGenerator> uuidGenerator_;
    std::shared_ptr<exceptions::IExceptionCatcher> exceptionCatcher_;
    std::shared_ptr<exceptions::ISignalCatcher> signalCatcher_;
    std::shared_ptr<exceptions::IStackTraceProvider> stackTraceProvider_;
    std::shared_ptr<exceptions::IExceptionPrinter> exceptionPrinter_;
    std::shared_ptr<os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    std::shared_ptr<os::IAppPermissions> appPermissions_;
    std::shared_ptr<environment::IDeviceInfoProvider> deviceInfoProvider_;
    std::shared_ptr<threading::ThreadFactory> threadFactory_;
    std::shared_ptr<threading::FutureFactory> futureFactory_;
    std::shared_ptr<threading::ProducerConsumerThreadFactory> producerConsumerThreadFactory_;
    std::shared_ptr<threading::ProducerConsumerStrandFactory> producerConsumerStrandFactory_;
    std::shared_ptr<const threading::ThreadSafeDispatchingDisposableFactory> threadSafeDispatchingDisposableFactory_;
    std::shared_ptr<threading::DispatcherFactory> dispatcherFactory_;
    std::shared_ptr<threading::ConcurrentDispatcherFactory> concurrentDispatcherFactory_;
    std::shared_ptr<const threading::StrandFactory> strandFactory_;
    std::shared_ptr<const math::IntervalExponentialMovingAverageFactory> intervalExponentialMovingAverageFactory_;
    std::shared_ptr<const math::MedianFactory> medianFactory_;
    std::shared_ptr<const math::RollingExtremumFactory> rollingExtremumFactory_;
    std::shared_ptr<const ThroughputCalculatorFactory> throughputCalculatorFactory_;
    std::shared_ptr<const math::ThroughputCalculatorsFactory> throughputCalculatorsFactory_;
    std::shared_ptr<statistics::TimeSeriesRegistry> timeSeriesRegistry_;
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> timeSeriesBuilderFactory_;
    std::shared_ptr<const statistics::PointFactory> pointFactory_;
    std::shared_ptr<observable::ObservableFactory> observableFactory_;
    std::shared_ptr<observable::ObservableUtilities> observableUtilities_;
    std::shared_ptr<const http::ISslContext> sslContext_;
    std::shared_ptr<const environment::RunTimeInformationProvider> runTimeInformationProvider_;
    std::shared_ptr<const http::HttpSessionBuilderFactory> httpSessionBuilderFactory_;
    std::shared_ptr<const HttpSessionCacheBuilderFactory> httpSessionCacheBuilderFactory_;
    std::shared_ptr<const http::DecoderFactory> decoderFactory_;
    std::shared_ptr<const http::EncoderFactory> encoderFactory_;

private:
    const CertificateGenerator certificateGenerator_;
};

}  // namespace peer
}  // namespace tavrin
