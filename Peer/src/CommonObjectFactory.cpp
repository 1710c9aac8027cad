#include "Peer/CommonObjectFactory.h"

#include "Common/Crypto/MessageDigestCalculator.h"
#include "Common/Crypto/OpenSslSystemContext.h"
#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Crypto/TlsCertificateAndRsaKeyGenerator.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"
#include "Common/Environment/ProcessUtilities.h"
#include "Common/Environment/RunTimeInformationProvider.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Environment/WorkFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Exceptions/Posix/ExceptionCatcherFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Http/HttpSessionCacheBuilder.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/Logging.h"
#include "Common/Logging/StatisticsReportingLogSinkFactory.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "Common/Math/MedianFactory.h"
#include "Common/Math/RollingExtremumFactory.h"
#include "Common/Math/ThroughputCalculator.h"
#include "Common/Math/ThroughputCalculatorsFactory.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AcceptorManagerFactory.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Network/BoostTcpStreamFactory.h"
#include "Common/Network/ConnectionManagerFactory.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IServer.h"
#include "Common/Network/ISocketDecoratorFactoryFactory.h"
#include "Common/Network/InstrumentedSocketOptions.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/NetworkConditioning.h"
#include "Common/Network/NotifyOnDestructionAcceptorDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionResolverDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"
#include "Common/Network/PassThroughSocketReaderWriterFactory.h"
#include "Common/Network/ResolverManagerFactory.h"
#include "Common/Network/SenderReceiverSocketAddressPairFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Network/SocketFactory.h"
#include "Common/Network/TcpSocketFactory.h"
#include "Common/Network/UdpSocketFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifierFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"
#include "Common/Random/UuidGenerator.h"
#include "Common/Statistics/PointFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IoServiceBasedDispatcherFactory.h"
#include "Common/Threading/NativeThreadAttributeSetterFactory.h"
#include "Common/Threading/ProducerConsumerStrandFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/StrandFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "Webrtc/InstrumentedSocketOptionsToDropStrategies.h"
#include "Webrtc/ThroughputCalculatingSocketDecoratorFactoryFactory.h"

#include <set>
#include <stdexcept>
#include <utility>

namespace tavrin {
namespace peer {
namespace {

bool IsAnyImpairmentSet(const network::InstrumentedSocketOptions& options) {
    return options.incomingRtpLossRate || options.outgoingRtpLossRate || options.incomingRtcpLossRate ||
           options.outgoingRtcpLossRate || options.incomingLoss || options.outgoingLoss || options.incomingOutOfOrder ||
           options.outgoingOutOfOrder || options.incomingThroughput || options.outgoingThroughput ||
           options.incomingDelay || options.outgoingDelay || options.incomingUdpDelay || options.outgoingUdpDelay ||
           options.incomingTcpDelay || options.outgoingTcpDelay || options.incomingBurstLatency ||
           options.outgoingBurstLatency || options.incomingUdpBurstLatency || options.outgoingUdpBurstLatency ||
           options.incomingTcpBurstLatency || options.outgoingTcpBurstLatency;
}

}  // namespace

CommonObjectFactory::CommonObjectFactory(CertificateGenerator certificateGenerator)
    : certificateGenerator_(std::move(certificateGenerator)) {}

void CommonObjectFactory::Initialize(std::optional<logging::LoggingBuilder> loggingBuilder,
                                     const std::optional<CertificateAndKey>& tlsCertificateAndRsaKey,
                                     const std::optional<uint64_t>& readConcurrencyMax) {
    Initialize(std::move(loggingBuilder), tlsCertificateAndRsaKey, network::InstrumentedSocketOptions{},
               std::make_shared<const webrtc::InstrumentedSocketOptionsToDropStrategies>(),
               std::make_shared<const webrtc::ThroughputCalculatingSocketDecoratorFactoryFactory>(),
               readConcurrencyMax);
}

void CommonObjectFactory::Initialize(
    std::optional<logging::LoggingBuilder> loggingBuilder,
    const std::optional<CertificateAndKey>& tlsCertificateAndRsaKey,
    const network::InstrumentedSocketOptions& instrumentedSocketOptions,
    const std::shared_ptr<const network::IInstrumentedSocketOptionsToDropStrategies>&
        instrumentedSocketOptionsToDropStrategies,
    const std::shared_ptr<const network::ISocketDecoratorFactoryFactory>& socketDecoratorFactoryFactory,
    const std::optional<uint64_t>& readConcurrencyMax) {
    const bool emulate = IsAnyImpairmentSet(instrumentedSocketOptions);
    if (!socketDecoratorFactoryFactory || (emulate && !instrumentedSocketOptionsToDropStrategies)) {
        throw std::invalid_argument("The socket decorators, and the converter of set impairment options, are required");
    }
    // Before any collaborator touches the TLS library: its threads may outlive main.
    crypto::OpenSslSystemContext::KeepLibraryPastProcessExit();
    disposableFactory_ = std::make_shared<const disposable::DisposableFactory>();
    rollingExtremumFactory_ = std::make_shared<const math::RollingExtremumFactory>();
    timeProvider_ = std::make_shared<environment::TimeProvider>();
    processUtilities_ = std::make_shared<const environment::ProcessUtilities>();
    throughputCalculatorFactory_ = std::make_shared<const generic::TrivialFactory<
        math::ThroughputCalculator, math::ThroughputCalculator,
        meta::TypeList<std::shared_ptr<const environment::ITimeProvider>>, meta::TypeList<>>>(timeProvider_);
    observableUtilities_ = std::make_shared<observable::ObservableUtilities>(disposableFactory_);
    observableFactory_ = std::make_shared<observable::ObservableFactory>(observableUtilities_, disposableFactory_);
    logger_ = std::make_shared<logging::Logger>("", boost::none, false);
    auto statisticsReportingLogSinkFactory = std::make_shared<const logging::StatisticsReportingLogSinkFactory>(
        rollingExtremumFactory_, timeProvider_, throughputCalculatorFactory_, logger_);
    if (loggingBuilder) {
        logging_ = logging::Logging::CreateLogging(disposableFactory_, statisticsReportingLogSinkFactory,
                                                   loggingBuilder->GetConfiguration());
        loggingRequestHandler_ = os::PlatformServices::CreateLoggingRequestHandler(logging_);
    }
    bufferFactory_ = std::make_shared<const memory::BufferFactory>();
    eventHandlerFactory_ = std::make_shared<event::EventHandlerFactory>(disposableFactory_);
    singleRegistrationEventHandlerFactory_ =
        std::make_shared<const event::SingleRegistrationEventHandlerFactory>(disposableFactory_);
    randomNumberGeneratorFactory_ = std::make_shared<random::RandomNumberGeneratorFactory>();
    uuidGenerator_ = std::make_shared<random::UuidGenerator>();
    intervalExponentialMovingAverageFactory_ = std::make_shared<const math::IntervalExponentialMovingAverageFactory>();
    medianFactory_ = std::make_shared<const math::MedianFactory>();
    throughputCalculatorsFactory_ =
        std::make_shared<const math::ThroughputCalculatorsFactory>(throughputCalculatorFactory_, timeProvider_);
    decoderFactory_ = std::make_shared<const http::DecoderFactory>();
    encoderFactory_ = std::make_shared<const http::EncoderFactory>();
    appPermissions_ = os::PlatformServices::CreateAppPermissions();
    pointFactory_ = std::make_shared<const statistics::PointFactory>(timeProvider_);
    sslContext_ = os::PlatformServices::CreateSslContext();
    runTimeInformationProvider_ = std::make_shared<const environment::RunTimeInformationProvider>();

    const exceptions::ExceptionCatcherFactory exceptionCatcherFactory(logger_);
    exceptionCatcher_ = exceptionCatcherFactory.GetExceptionCatcher();
    stackTraceProvider_ = exceptionCatcherFactory.GetStackTraceProvider();
    exceptionPrinter_ = exceptionCatcherFactory.GetExceptionPrinter();
    signalCatcher_ = exceptionCatcherFactory.GetSignalCatcher();

    threadFactory_ = std::make_shared<threading::ThreadFactory>(
        exceptionCatcher_, signalCatcher_, std::make_shared<threading::NativeThreadAttributeSetterFactory>());
    futureFactory_ =
        std::make_shared<threading::FutureFactory>(disposableFactory_, eventHandlerFactory_, timeProvider_);
    producerConsumerThreadFactory_ =
        std::make_shared<threading::ProducerConsumerThreadFactory>(threadFactory_, eventHandlerFactory_);
    producerConsumerStrandFactory_ = std::make_shared<threading::ProducerConsumerStrandFactory>(
        threadFactory_, disposableFactory_, futureFactory_, logger_);
    dispatcherFactory_ = std::make_shared<threading::DispatcherFactory>(threadFactory_, producerConsumerThreadFactory_,
                                                                        futureFactory_, disposableFactory_);
    threadSafeDispatchingDisposableFactory_ = std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(
        disposableFactory_, dispatcherFactory_);
    timeSeriesRegistry_ =
        std::make_shared<statistics::TimeSeriesRegistry>(dispatcherFactory_->CreateCallingThreadDispatcher(),
                                                         disposableFactory_, threadSafeDispatchingDisposableFactory_);
    timeSeriesBuilderFactory_ =
        std::make_shared<const statistics::TimeSeriesBuilderFactory>(timeProvider_, timeSeriesRegistry_, "");

    // Runs its set-up on the main queue and waits for it (at once on the main thread).
    applicationStatusChangeNotifier_ =
        os::PlatformServices::CreateApplicationStatusChangeNotifierFactory(
            dispatcherFactory_->CreateGuiThreadDispatcher(), eventHandlerFactory_, observableFactory_)
            ->Create();
    deviceInfoProvider_ = os::PlatformServices::CreateDeviceInfoProvider();
    backoffDelayCalculatorFactory_ =
        std::make_shared<const network::BackoffDelayCalculatorFactory>(randomNumberGeneratorFactory_);
    socketManagerFactory_ =
        os::PlatformServices::CreateSocketManagerFactory(disposableFactory_, dispatcherFactory_, logger_);
    connectionManagerFactory_ = std::make_shared<network::ConnectionManagerFactory>(
        futureFactory_,
        std::make_shared<network::NotifyOnDestructionSocketDecoratorFactory>(futureFactory_, eventHandlerFactory_,
                                                                             singleRegistrationEventHandlerFactory_),
        eventHandlerFactory_);
    resolverManagerFactory_ = std::make_shared<network::ResolverManagerFactory>(
        futureFactory_,
        std::make_shared<network::NotifyOnDestructionResolverDecoratorFactory>(futureFactory_, eventHandlerFactory_),
        eventHandlerFactory_);
    acceptorManagerFactory_ = std::make_shared<network::AcceptorManagerFactory>(
        futureFactory_,
        std::make_shared<network::NotifyOnDestructionAcceptorDecoratorFactory>(futureFactory_, eventHandlerFactory_),
        eventHandlerFactory_);
    socketReaderWriterFactory_ =
        std::make_shared<const network::PassThroughSocketReaderWriterFactory>(singleRegistrationEventHandlerFactory_);
    senderReceiverSocketAddressPairFactory_ = std::make_shared<const network::SenderReceiverSocketAddressPairFactory>();
    endpointFactory_ = std::make_shared<network::EndpointFactory>();
    ipAddressFactory_ = std::make_shared<network::IpAddressFactory>();
    timerManagerFactory_ = std::make_shared<environment::TimerManagerFactory>(
        futureFactory_, std::make_shared<environment::NotifyOnDestructionTimerDecoratorFactory>(futureFactory_),
        eventHandlerFactory_);
    httpSessionBuilderFactory_ = std::make_shared<const http::HttpSessionBuilderFactory>(sslContext_, futureFactory_);
    httpSessionCacheBuilderFactory_ =
        std::make_shared<const generic::TrivialFactory<http::HttpSessionCacheBuilder, http::HttpSessionCacheBuilder,
                                                       meta::TypeList<>, meta::TypeList<>>>();
    concurrentDispatcherFactory_ =
        std::make_shared<threading::ConcurrentDispatcherFactory>(dispatcherFactory_, threadFactory_);
    tlsCertificateAndRsaKeyUtilities_ =
        std::make_shared<const crypto::OpenSslTlsCertificateAndRsaKeyUtilities>(bufferFactory_);
    messageDigestCalculator_ = std::make_shared<const crypto::MessageDigestCalculator>();
    tlsCertificateAndRsaKeyObservable_ = CreateTlsCertificateAndRsaKeyObservable(tlsCertificateAndRsaKey);

    const auto tlsContextFactory = os::PlatformServices::CreateTlsContextFactory();
    strandFactory_ = std::make_shared<const threading::StrandFactory>(threadFactory_, logger_);
    udpSocketFactory_ =
        std::make_shared<network::UdpSocketFactory>(readConcurrencyMax, bufferFactory_, strandFactory_,
                                                    eventHandlerFactory_, singleRegistrationEventHandlerFactory_);
    tcpSocketFactory_ = std::make_shared<network::TcpSocketFactory>(
        tlsCertificateAndRsaKeyObservable_->Take(1),
        std::make_shared<const network::BoostTcpStreamFactory>(tlsContextFactory), bufferFactory_, strandFactory_,
        threadFactory_, disposableFactory_, eventHandlerFactory_, logger_);
    socketFactory_ = std::make_shared<network::SocketFactory>(udpSocketFactory_, tcpSocketFactory_);
    const std::set<network::ProtocolType> udpOnly{network::ProtocolType::kUdp};
    socketFactory_ = socketDecoratorFactoryFactory->CreateSocketFactory("Actual", udpOnly, timeProvider_, logger_,
                                                                        socketFactory_, eventHandlerFactory_);
    if (emulate) {
        // The server factory and its factory are needed only to make the conditioning server; the
        // controllers keep the server for as long as sockets or factories use them.
        const auto conditioningServer =
            CreateServerFactoryFactory()->CreateServerFactory(1, logger_, false)->CreateServer(boost::none);
        conditioningServer->Start();
        const auto strategies = instrumentedSocketOptionsToDropStrategies->ConvertSocketOptionsToDropStrategies(
            instrumentedSocketOptions, logger_);
        const auto instrumented = network::NetworkConditioning::CreateInstrumentedSocketFactory(
            strategies, conditioningServer, socketFactory_, timeProvider_, disposableFactory_,
            singleRegistrationEventHandlerFactory_);
        // The emulation hands every read, prompt or held back, to the socket's own thread, so the
        // objects behind a socket stay confined to it and thread assertions stay on. A socket
        // dispatcher over it would read on threads of its own, racing the socket's timers.
        socketFactory_ = socketDecoratorFactoryFactory->CreateSocketFactory(
            "Attempted", udpOnly, timeProvider_, logger_, instrumented, eventHandlerFactory_);
    }
    serverFactoryFactory_ = CreateServerFactoryFactory();
}

std::shared_ptr<network::ServerFactoryFactory> CommonObjectFactory::CreateServerFactoryFactory() const {
    const auto ioServiceBasedDispatcherFactory = std::make_shared<const threading::IoServiceBasedDispatcherFactory>(
        threadFactory_, disposableFactory_, strandFactory_, std::make_shared<const environment::WorkFactory>());
    return std::make_shared<network::ServerFactoryFactory>(
        ioServiceBasedDispatcherFactory, threadFactory_, futureFactory_, socketFactory_, timerManagerFactory_,
        connectionManagerFactory_, resolverManagerFactory_, acceptorManagerFactory_, disposableFactory_,
        eventHandlerFactory_, singleRegistrationEventHandlerFactory_);
}

std::shared_ptr<CommonObjectFactory::CertificateAndKeyObservable>
CommonObjectFactory::CreateTlsCertificateAndRsaKeyObservable(
    const std::optional<CertificateAndKey>& tlsCertificateAndRsaKey) const {
    const std::shared_ptr<observable::ISubject<CertificateAndKey, std::exception>> subject =
        observableFactory_->CreateBehaviorSubject<CertificateAndKey, std::exception>();
    if (tlsCertificateAndRsaKey) {
        subject->OnNext(*tlsCertificateAndRsaKey);
        return subject;
    }
    // The thread may outlive the factory: it holds what generation needs.
    CertificateGenerator generate = certificateGenerator_;
    if (!generate) {
        generate = [messageDigestCalculator = messageDigestCalculator_, timeProvider = timeProvider_,
                    utilities = tlsCertificateAndRsaKeyUtilities_, logger = logger_] {
            // The subject name comes from the TLS library's secure random source, as the serial does.
            const crypto::TlsCertificateAndRsaKeyGenerator generator(
                messageDigestCalculator, timeProvider,
                std::make_shared<const random::AlphaNumericRandomStringGenerator>(), utilities, logger);
            return generator.GenerateTlsCertificateAndRsaKey();
        };
    }
    auto task = [subject, generate = std::move(generate), logger = logger_] {
        CertificateAndKey pair;
        try {
            pair = generate();
        } catch (const std::exception& exception) {
            // Subscribers waiting for the first value learn that none will come.
            TAVRIN_LOG(logger, Error) << "Failed to generate TLS Certificate and RSA Key [" << exception.what() << "]";
            subject->OnError(std::runtime_error(exception.what()));
            return;
        }
        subject->OnNext(pair);
    };
    threadFactory_->RunBackgroundThread(std::move(task), kCertificateThreadName, logger_, true);
    return subject;
}

}  // namespace peer
}  // namespace tavrin
