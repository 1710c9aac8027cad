/*
 * Runs one I/O loop on a fixed number of background threads and registers the sockets, acceptors,
 * timers and resolvers created on it. Start and Stop both go through RequestState, which lets one
 * thread at a time carry out transitions and loops until the wanted and the actual state agree.
 * StartRun gives the loop work and launches its threads; StopRun closes the registered objects,
 * takes the work away and leaves a separate thread to force the loop if it does not drain. The
 * mutex and one condition variable tie these threads to WaitOnExit and to callers waiting for a
 * transition.
 */
#include "Network/Server.h"

#include "Common/Environment/TimerFactory.h"
#include "Common/Environment/WorkFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/AcceptorFactory.h"
#include "Common/Network/AcceptorManagerFactory.h"
#include "Common/Network/ConnectionManager.h"
#include "Common/Network/ConnectionManagerFactory.h"
#include "Common/Network/ISocketFactory.h"
#include "Common/Network/ResolverFactory.h"
#include "Common/Network/ResolverManagerFactory.h"
#include "Common/Network/TcpSocketOptions.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/ThreadFactory.h"
#include "Environment/IoService.h"
#include "Environment/TimerManager.h"
#include "Environment/Work.h"
#include "Network/AcceptorManager.h"
#include "Network/ResolverManager.h"

#include <csignal>
#include <sstream>
#include <vector>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

namespace tavrin {
namespace network {

namespace {

std::shared_ptr<logging::Logger> NamedLogger(const char* name) {
    return std::make_shared<logging::Logger>(name, boost::none, false);
}

// Serves both the UDP and the TCP endpoint types, which are built from the same address and port.
// The null check has to come before the address is dereferenced.
template <typename Endpoint>
Endpoint MakeEndpoint(const std::shared_ptr<IpAddress>& address, const Port& port) {
    TAVRIN_CHECK(address != nullptr, "An address is required");
    return Endpoint(address->GetAddress(), port.GetValue());
}

}  // namespace

Server::Server(const boost::optional<DispatcherTagType>& dispatcherTag, uint64_t numberOfThreads,
               const std::shared_ptr<const environment::TimerFactory>& timerFactory,
               const std::shared_ptr<environment::TimerManager>& timerManager,
               const std::shared_ptr<AcceptorFactory>& acceptorFactory,
               const std::shared_ptr<ResolverFactory>& resolverFactory,
               const std::shared_ptr<const environment::WorkFactory>& workFactory,
               const std::shared_ptr<ISocketFactory>& socketFactory,
               const std::shared_ptr<ConnectionManagerFactory>& connectionManagerFactory,
               const std::shared_ptr<ResolverManagerFactory>& resolverManagerFactory,
               const std::shared_ptr<AcceptorManagerFactory>& acceptorManagerFactory,
               const std::shared_ptr<threading::ThreadFactory>& threadFactory,
               const std::shared_ptr<threading::FutureFactory>& futureFactory,
               const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
               const std::shared_ptr<logging::Logger>& logger, bool handleTerminationSignals)
    : dispatcherTag_(dispatcherTag),
      numberOfThreads_(numberOfThreads),
      timerFactory_(timerFactory),
      timerManager_(timerManager),
      acceptorFactory_(acceptorFactory),
      resolverFactory_(resolverFactory),
      workFactory_(workFactory),
      socketFactory_(socketFactory),
      udpSocketConnectionManager_(connectionManagerFactory->CreateConnectionManager(NamedLogger("UDP"))),
      tcpSocketConnectionManager_(connectionManagerFactory->CreateConnectionManager(NamedLogger("TCP"))),
      acceptorConnectionManager_(connectionManagerFactory->CreateConnectionManager(NamedLogger("TCP"))),
      resolverManager_(resolverManagerFactory->CreateResolverManager(NamedLogger("Resolver"))),
      acceptorManager_(acceptorManagerFactory->CreateAcceptorManager(NamedLogger("Acceptor"))),
      threadFactory_(threadFactory),
      futureFactory_(futureFactory),
      ioService_(std::make_shared<environment::IoService>(static_cast<size_t>(numberOfThreads), true)),
      shutdownEvent_(eventHandlerFactory->CreateEventHandler<ShutdownEvent>()),
      logger_(logger) {
    // With 0 threads no RunLoop would ever mark a run as exited, so a restart or WaitOnExit would
    // wait out its full time limit.
    TAVRIN_CHECK(numberOfThreads_ > 0, "A server needs at least one thread to run its loop");
    // Without this flag signalSet_ stays empty, and that is what RegisterSignalHandler and StopRun
    // test before they touch signals.
    if (handleTerminationSignals) {
        signalSet_.emplace(*ioService_);
        signalSet_->Add(SIGINT);
        signalSet_->Add(SIGTERM);
        signalSet_->Add(SIGQUIT);
    }
}

Server::~Server() = default;

// Reads only members that are const after construction and takes no lock. It must stay that way,
// because assertion messages print the server while mutex_ is already held, and locking it again
// here would deadlock.
void Server::Print(std::ostream* stream) const {
    *stream << "Server[IoService=" << *ioService_ << ", DispatcherTag=";
    if (dispatcherTag_) {
        *stream << *dispatcherTag_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

void Server::Dispatch(std::function<void()>&& work, const char* description) {
    ioService_->Dispatch(std::move(work), description);
}

void Server::Post(std::function<void()>&& work, const char* description) {
    ioService_->Post(std::move(work), description);
}

bool Server::RunningInThisThread() const {
    return ioService_->RunningInThisThread();
}

bool Server::IsThreadSafe() const {
    return ioService_->IsThreadSafe();
}

const void* Server::GetDispatcherId() const {
    return ioService_->GetDispatcherId();
}

const void* Server::GetUnderlyingDispatcherId() const {
    return ioService_->GetUnderlyingDispatcherId();
}

void Server::Start() {
    RequestState(true);
}

void Server::Stop() {
    RequestState(false);
}

// Reads an atomic, so no lock is needed. The value changes only after StartRun or StopRun has
// returned, so during a transition it still shows the earlier state.
bool Server::IsRunning() const {
    return running_.load();
}

// Records the wanted state first, then either leaves the work to the thread already in transition
// or becomes that thread. For example, when a listener called from StopRun calls Start,
// desiredRunning_ becomes true and the call returns; once StopRun is done, the loop below sees
// actual false against desired true and runs StartRun.
void Server::RequestState(bool running) {
    std::unique_lock<std::mutex> lock(mutex_);
    desiredRunning_ = running;
    if (!running) {
        // Each stop request renews this time, and with it the deadline that WaitOnExit derives
        // from it.
        stopRequestedAt_ = std::chrono::steady_clock::now();
    }
    if (transitioning_) {
        // The thread carrying out the other transition takes this request up when it is done. It
        // cannot be waited for from inside its own work or from the loop it may need.
        if (transitioner_ == std::this_thread::get_id() || ioService_->RunningInThisThread()) {
            return;
        }
        // Waiting on the condition releases the mutex, which the transitioning thread needs in
        // order to finish.
        if (!condition_.wait_for(lock, kTransitionWait, [this] { return !transitioning_; })) {
            TAVRIN_DEBUG_ASSERT(
                false, "Timed out waiting for the server [" << *this << "] to " << (running ? "start" : "stop"));
        }
        return;
    }
    transitioning_ = true;
    transitioner_ = std::this_thread::get_id();
    // Must be called with the mutex held. Clearing the thread id matters because a later request
    // compares it with its own thread, and the notification wakes both waiting requesters and
    // WaitOnExit.
    auto finish = [this] {
        transitioning_ = false;
        transitioner_ = std::thread::id();
        condition_.notify_all();
    };
    // The comparison is repeated after each step because desiredRunning_ may have changed while
    // the mutex was released. A request for the state already reached skips the loop altogether.
    while (actualRunning_ != desiredRunning_) {
        const bool target = desiredRunning_;
        // StartRun and StopRun take the mutex themselves and call into other objects, whose
        // listeners may come back into Start or Stop. Holding the lock across them would deadlock.
        lock.unlock();
        bool done = true;
        try {
            if (target) {
                done = StartRun();
            } else {
                StopRun();
            }
        } catch (...) {
            lock.lock();
            // The failed target is given up, so a later request starts from the state that really
            // holds. finish runs before the exception leaves, otherwise transitioning_ would stay
            // set and block every later transition.
            desiredRunning_ = actualRunning_;
            finish();
            throw;
        }
        lock.lock();
        if (!done) {
            // A refused start is not an exception, but it has to be withdrawn in the same way, or
            // the loop would try it again without end.
            desiredRunning_ = actualRunning_;
            break;
        }
        actualRunning_ = target;
        running_.store(target);
    }
    finish();
}

// Waits for the previous run to leave the loop, prepares the loop, and only then launches the new
// threads. The server must be owned by a shared_ptr, since shared_from_this throws otherwise.
bool Server::StartRun() {
    const auto self = shared_from_this();
    std::shared_ptr<Run> run;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The previous run's threads must have left the loop before it is restarted; its stopping
        // thread forces them out after kStopTimeout.
        const auto previous = currentRun_;
        // The 15 second limit exceeds the 5 second stop timeout on purpose of order: with a stop
        // at 0 s and a start at 1 s, the loop is forced at about 5 s, well before this wait gives
        // up at 16 s.
        if (previous && !condition_.wait_for(lock, kRestartWait, [&previous] { return previous->exited; })) {
            TAVRIN_DEBUG_ASSERT(false,
                                "The previous run of the server [" << *this << "] did not end; it is not started");
            return false;
        }
        // A Boost.Asio loop that was stopped or ran out of work returns from run at once until it
        // is restarted. Restarting is allowed only when no thread is still running it, hence the
        // wait above.
        if (needsRestart_) {
            ioService_->Restart();
            needsRestart_ = false;
        }
        // A fresh record per start means the threads of this run count down their own number and
        // cannot disturb that of another run.
        run = std::make_shared<Run>(numberOfThreads_);
        currentRun_ = run;
    }
    // The signal wait and the work object come before the threads, because a loop that finds
    // nothing to do returns immediately.
    RegisterSignalHandler();
    work_ = workFactory_->CreateWork(ioService_);
    for (uint64_t index = 0; index < numberOfThreads_; ++index) {
        std::ostringstream name;
        name << "Server::Run:This=[" << static_cast<const void*>(this) << "], Index=[" << index << "]";
        // The captured self keeps the server alive until the thread has left the loop, even if all
        // outside owners let go of it.
        threadFactory_->RunBackgroundThread([self, run] { self->RunLoop(run); }, name.str(), logger_, true);
    }
    return true;
}

void Server::RunLoop(const std::shared_ptr<Run>& run) {
    // Counts the thread as gone whatever ended it; the thread's catcher reports an error.
    system::ScopeExit leave([this, &run] {
        std::lock_guard<std::mutex> lock(mutex_);
        // With 4 threads the count goes from 4 to 0, and only the last one to leave marks the run
        // as exited. The notification is sent for each thread, and the waiters test their own
        // conditions again.
        if (--run->threadsLeft == 0) {
            run->exited = true;
        }
        condition_.notify_all();
    });
    ioService_->Run();
}

// Starts the shutdown but does not wait for the loop threads. It may itself be running on one of
// them, as when the signal handler calls Stop, and such a thread would be waiting for itself.
void Server::StopRun() {
    const auto self = shared_from_this();
    timerManager_->StopAll();
    udpSocketConnectionManager_->StopAll();
    tcpSocketConnectionManager_->StopAll();
    acceptorConnectionManager_->StopAll();
    resolverManager_->CloseAll();
    acceptorManager_->CloseAll();
    // With the work object released, the loop can return by itself once the remaining handlers
    // have run.
    work_.reset();
    if (signalSet_) {
        try {
            // A pending signal wait also counts as work and would keep the loop running. Its
            // handler is called with operation_aborted and returns without doing anything.
            signalSet_->Cancel();
        } catch (const boost::system::system_error& error) {
            TAVRIN_DEBUG_ASSERT(false,
                                "Unable to cancel the signal wait of the server [" << *this << "]: " << error.what());
        }
    }
    std::shared_ptr<Run> run;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The run is remembered under the lock and handed to EndRun, which can then tell whether
        // it is still the current one.
        run = currentRun_;
        needsRestart_ = true;
    }
    std::ostringstream name;
    name << "Server::EndRun:This=[" << static_cast<const void*>(this) << "]";
    threadFactory_->RunBackgroundThread([self, run] { self->EndRun(run); }, name.str(), logger_, true);
}

// Runs on its own background thread and gives the loop kStopTimeout, 5,000,000 microseconds or 5
// seconds, to end by itself. It returns early as soon as the last loop thread marks the run as
// exited.
void Server::EndRun(const std::shared_ptr<Run>& run) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (condition_.wait_for(lock, kStopTimeout, [&run] { return run->exited; })) {
        return;
    }
    // Only the run this thread was started for: a newer run is never stopped from here.
    if (currentRun_ != run) {
        return;
    }
    TAVRIN_DEBUG_ASSERT(false, "Timed out trying to stop the server.");
    ioService_->Stop();
    ioService_->DecrementRunningThreadCount();
}

// Blocks until the current run has ended, or until 10 seconds after the latest stop request. A
// loop thread returns at once, because the run cannot end while that thread waits here.
void Server::WaitOnExit() {
    if (ioService_->RunningInThisThread()) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The test of transitioning_ keeps the exited record of an earlier run from ending the
        // wait while a new start is under way.
        if (currentRun_ && currentRun_->exited && !transitioning_) {
            return;
        }
        // desiredRunning_ is tested along with the time, because the time of an earlier stop
        // remains set after the server has been started again.
        if (desiredRunning_ || !stopRequestedAt_) {
            // Running (or never started): wait until a stop comes.
            condition_.wait_for(lock, std::chrono::seconds(1));
            continue;
        }
        // The deadline counts from the stop request and not from this call: entering 4 seconds
        // after the stop leaves at most 6 seconds to wait.
        const auto deadline = *stopRequestedAt_ + kExitWaitAfterStop;
        if (std::chrono::steady_clock::now() >= deadline) {
            TAVRIN_DEBUG_ASSERT(false, "The loop threads of the server [" << *this << "] did not end within "
                                                                          << kExitWaitAfterStop.count()
                                                                          << " seconds of its stop");
            return;
        }
        // Notifications normally end the wait early. The cap of one second makes the loop
        // recompute the deadline, which a further stop request may have moved.
        condition_.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1)));
    }
}

// Called for each start, since StopRun cancels the wait and a completed wait does not renew
// itself.
void Server::RegisterSignalHandler() {
    if (!signalSet_) {
        return;
    }
    // The managers are held strongly but the server only weakly, so a pending wait does not by
    // itself keep the server alive.
    signalSet_->AsyncWait([shutdownEvent = shutdownEvent_, timerManager = timerManager_,
                           udp = udpSocketConnectionManager_, tcp = tcpSocketConnectionManager_,
                           accepted = acceptorConnectionManager_, resolvers = resolverManager_,
                           acceptors = acceptorManager_,
                           weakSelf = weak_from_this()](const boost::system::error_code& error, int /*signal*/) {
        if (error == boost::asio::error::operation_aborted) {
            return;
        }
        if (error) {
            TAVRIN_DEBUG_ASSERT(false, "An error occurred on signal wait. The error message was ["
                                           << error.message() << "]. The error code was [" << error.value() << "].");
            return;
        }
        // Shutdown listeners are told before anything is closed. Stop comes last and passes
        // through the same closing calls again in StopRun, so these have to tolerate being
        // repeated.
        shutdownEvent->Trigger();
        timerManager->StopAll();
        udp->StopAll();
        tcp->StopAll();
        accepted->StopAll();
        resolvers->CloseAll();
        acceptors->CloseAll();
        if (auto self = weakSelf.lock()) {
            self->Stop();
        }
    });
}

std::shared_ptr<threading::IFuture<void>> Server::GetAllDestructionFutures() const {
    std::vector<std::shared_ptr<threading::IFuture<void>>> futures{
        udpSocketConnectionManager_->GetAllDestructionFutures(),
        tcpSocketConnectionManager_->GetAllDestructionFutures(), resolverManager_->GetAllDestructionFutures(),
        acceptorManager_->GetAllDestructionFutures()};
    return futureFactory_->Aggregate<void>(futures);
}

// The event is raised from the signal handler. The returned object represents the registration and
// belongs to the caller.
std::unique_ptr<disposable::IDisposable> Server::RegisterServerShutdownHandler(const ShutdownHandlerType& handler) {
    return shutdownEvent_->AddListener(handler, std::string());
}

boost::optional<IServer::DispatcherTagType> Server::GetDispatcherTag() const {
    return dispatcherTag_;
}

// Part of the server interface but not offered here; the call ends in TAVRIN_FAIL and has no value
// to return.
std::shared_ptr<threading::WorkloadMeter> Server::GetWorkloadMeter() const {
    TAVRIN_FAIL("Server doesn't support this call");
}

std::shared_ptr<ConnectionManager> Server::GetUdpSocketConnectionManager() const {
    return udpSocketConnectionManager_;
}

std::shared_ptr<ConnectionManager> Server::GetTcpSocketConnectionManager() const {
    return tcpSocketConnectionManager_;
}

std::shared_ptr<ConnectionManager> Server::GetAcceptorConnectionManager() const {
    return acceptorConnectionManager_;
}

bool Server::TryCreateUdpSocket(const std::shared_ptr<IpAddress>& address, const UdpSocketOptions& options,
                                std::shared_ptr<ISocket>* out) {
    // Port 0 is the usual way to let the operating system choose a free port when the socket is
    // bound.
    return TryCreateUdpSocket(address, Port(0), options, out);
}

bool Server::TryCreateUdpSocket(const std::shared_ptr<IpAddress>& address, const Port& port,
                                const UdpSocketOptions& options, std::shared_ptr<ISocket>* out) {
    std::shared_ptr<ISocket> socket;
    const bool created = socketFactory_->TryCreateUdpSocket(
        ioService_, MakeEndpoint<boost::asio::ip::udp::endpoint>(address, port), options, &socket);
    return RegisterSocket(created, socket, udpSocketConnectionManager_, out);
}

bool Server::TryCreateTcpSocket(const std::shared_ptr<IpAddress>& address, const Port& port,
                                const TcpSocketOptions& options, std::shared_ptr<ISocket>* out) {
    std::shared_ptr<ISocket> socket;
    const bool created = socketFactory_->TryCreateTcpSocket(
        ioService_, MakeEndpoint<boost::asio::ip::tcp::endpoint>(address, port), options, &socket);
    return RegisterSocket(created, socket, tcpSocketConnectionManager_, out);
}

// Shared last step of UDP and TCP creation. The new socket is first kept in a local of the caller,
// and out is handed only to the manager, so a failed creation leaves it untouched.
bool Server::RegisterSocket(bool created, const std::shared_ptr<ISocket>& socket,
                            const std::shared_ptr<ConnectionManager>& manager, std::shared_ptr<ISocket>* out) {
    if (!created) {
        return false;
    }
    if (!socket) {
        TAVRIN_DEBUG_ASSERT(false, "The socket factory reported a socket it did not deliver on [" << *this << "]");
        return false;
    }
    return manager->TryRegisterSocket(socket, out);
}

std::shared_ptr<IAcceptor> Server::CreateAcceptor(const std::shared_ptr<IpAddress>& address, const Port& port,
                                                  const TcpSocketOptions& options) {
    // The acceptor is given its own connection manager, separate from the one used by
    // TryCreateTcpSocket.
    auto acceptor = acceptorFactory_->CreateAcceptor(
        ioService_, acceptorConnectionManager_, MakeEndpoint<boost::asio::ip::tcp::endpoint>(address, port), options);
    std::shared_ptr<IAcceptor> registered;
    if (acceptorManager_->TryRegisterAcceptor(acceptor, &registered)) {
        return registered;
    }
    TAVRIN_DEBUG_ASSERT(false, "Unable to register a acceptor [" << *acceptor << "]");
    // Reached when the manager refuses the acceptor and the assertion lets execution go on: the
    // caller gets the bare acceptor instead of the registered one.
    return acceptor;
}

std::shared_ptr<environment::ITimer> Server::CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                         const std::chrono::microseconds& repeatTimeout,
                                                         const char* description) {
    auto timer = timerFactory_->CreateTimer(ioService_, initialTimeout, repeatTimeout, description);
    std::shared_ptr<environment::ITimer> registered;
    // The caller should receive the object written by the manager, not the timer passed in,
    // because the two may differ.
    if (timerManager_->TryRegisterTimer(timer, &registered)) {
        return registered;
    }
    TAVRIN_DEBUG_ASSERT(false, "Unable to register timer [" << *timer << "]");
    return timer;
}

// Single timeout variant; registration and its fallback work as in the overload above.
std::shared_ptr<environment::ITimer> Server::CreateTimer(const std::chrono::microseconds& timeout,
                                                         const char* description) {
    auto timer = timerFactory_->CreateTimer(ioService_, timeout, description);
    std::shared_ptr<environment::ITimer> registered;
    if (timerManager_->TryRegisterTimer(timer, &registered)) {
        return registered;
    }
    TAVRIN_DEBUG_ASSERT(false, "Unable to register timer [" << *timer << "]");
    return timer;
}

// Registers the new resolver so that StopRun closes it, and returns the decorated one that the
// manager hands back.
std::shared_ptr<IResolver> Server::CreateResolver() const {
    auto resolver = resolverFactory_->CreateResolver(ioService_);
    std::shared_ptr<IResolver> registered = resolver;
    if (resolverManager_->TryRegisterResolver(resolver, &registered)) {
        return registered;
    }
    TAVRIN_DEBUG_ASSERT(false, "Unable to register a resolver [" << *resolver << "]");
    return resolver;
}

std::shared_ptr<threading::IDispatcher> Server::CreateStrandBasedDispatcher() {
    TAVRIN_FAIL("Server doesn't support this CreateStrandBasedDispatcher call");
}

}  // namespace network
}  // namespace tavrin
