#include "Api/SdkContext.h"

#include "Sdk/Api/Common/ObservablePropertyFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/NotifyOnDestructionTimerDecoratorFactory.h"
#include "Common/Environment/TimeProvider.h"
#include "Common/Environment/TimerManagerFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Event/SingleRegistrationEventHandlerFactory.h"
#include "Common/Exceptions/Posix/ExceptionCatcherFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/AcceptorManagerFactory.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Network/ConnectionManagerFactory.h"
#include "Common/Network/IServer.h"
#include "Common/Network/NotifyOnDestructionAcceptorDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionResolverDecoratorFactory.h"
#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"
#include "Common/Network/ResolverManagerFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/NativeThreadAttributeSetterFactory.h"
#include "Common/Threading/ProducerConsumerThreadFactory.h"
#include "Common/Threading/ThreadFactory.h"

#include <boost/none.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

// Runs the server's loop for as long as anything holds the server: a dispatcher with delay made on it may
// outlive the context.
struct RunningServer {
    explicit RunningServer(std::shared_ptr<network::IServer> runServer) : server(std::move(runServer)) {
        server->Start();
    }
    ~RunningServer() {
        server->Stop();
        server->WaitOnExit();
    }
    RunningServer(const RunningServer&) = delete;
    RunningServer& operator=(const RunningServer&) = delete;

    const std::shared_ptr<network::IServer> server;
};

}  // namespace

const SdkContext::Options SdkContext::Options::kDefault{nullptr, false, true};

SdkContext::SdkContext(const Options& options) : options_(options) {
    logger_ = std::make_shared<logging::Logger>("", boost::none, false);
    disposableFactory_ = std::make_shared<const disposable::DisposableFactory>();
    eventHandlerFactory_ = std::make_shared<event::EventHandlerFactory>(disposableFactory_);
    const auto timeProvider = std::make_shared<environment::TimeProvider>();

    const exceptions::ExceptionCatcherFactory exceptionCatcherFactory(logger_);
    const auto threadFactory = std::make_shared<threading::ThreadFactory>(
        exceptionCatcherFactory.GetExceptionCatcher(), exceptionCatcherFactory.GetSignalCatcher(),
        std::make_shared<threading::NativeThreadAttributeSetterFactory>());
    const auto futureFactory =
        std::make_shared<threading::FutureFactory>(disposableFactory_, eventHandlerFactory_, timeProvider);
    dispatcherFactory_ = std::make_shared<threading::DispatcherFactory>(
        threadFactory, std::make_shared<threading::ProducerConsumerThreadFactory>(threadFactory, eventHandlerFactory_),
        futureFactory, disposableFactory_);

    const auto observableUtilities = std::make_shared<observable::ObservableUtilities>(disposableFactory_);
    observableFactory_ = std::make_shared<observable::ObservableFactory>(observableUtilities, disposableFactory_);
    observablePropertyFactory_ = std::make_shared<const api::common::ObservablePropertyFactory>(observableFactory_);
    backoffDelayCalculatorFactory_ = std::make_shared<const network::BackoffDelayCalculatorFactory>(
        std::make_shared<random::RandomNumberGeneratorFactory>());

    // A server of one loop thread that only runs timers: it makes no sockets, so it needs no socket factory.
    const auto singleRegistrationEventHandlerFactory =
        std::make_shared<const event::SingleRegistrationEventHandlerFactory>(disposableFactory_);
    const network::ServerFactory timerServerFactory(
        1, threadFactory, futureFactory, nullptr,
        std::make_shared<environment::TimerManagerFactory>(
            futureFactory, std::make_shared<environment::NotifyOnDestructionTimerDecoratorFactory>(futureFactory),
            eventHandlerFactory_),
        std::make_shared<network::ConnectionManagerFactory>(
            futureFactory,
            std::make_shared<network::NotifyOnDestructionSocketDecoratorFactory>(futureFactory, eventHandlerFactory_,
                                                                                 singleRegistrationEventHandlerFactory),
            eventHandlerFactory_),
        std::make_shared<network::ResolverManagerFactory>(
            futureFactory,
            std::make_shared<network::NotifyOnDestructionResolverDecoratorFactory>(futureFactory, eventHandlerFactory_),
            eventHandlerFactory_),
        std::make_shared<network::AcceptorManagerFactory>(
            futureFactory,
            std::make_shared<network::NotifyOnDestructionAcceptorDecoratorFactory>(futureFactory, eventHandlerFactory_),
            eventHandlerFactory_),
        disposableFactory_, eventHandlerFactory_, logger_, false);
    const auto running = std::make_shared<RunningServer>(timerServerFactory.CreateServer(boost::none));
    timerServer_ = std::shared_ptr<network::IServer>(running, running->server.get());
}

SdkContext::~SdkContext() = default;

std::shared_ptr<network::ITimerFactory> SdkContext::GetTimerFactory() const {
    return timerServer_;
}

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
