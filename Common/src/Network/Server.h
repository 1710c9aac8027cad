#pragma once

#include "Common/Event/EventHandler.h"
#include "Common/Network/IServer.h"
#include "Environment/BoostSignalSet.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tavrin {
namespace environment {
class IoService;
class TimerFactory;
class TimerManager;
class Work;
class WorkFactory;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}
namespace logging {
class Logger;
}
namespace threading {
class FutureFactory;
class ThreadFactory;
}  // namespace threading

namespace network {

class AcceptorFactory;
class AcceptorManager;
class AcceptorManagerFactory;
class ConnectionManagerFactory;
class ISocketFactory;
class ResolverFactory;
class ResolverManager;
class ResolverManagerFactory;

// One I/O loop run by its own threads, and the registries of everything created on it. Start and
// Stop may be called from any thread, also concurrently and from inside each other's listeners: a
// request that arrives during the other transition is carried out right after it, never dropped.
// Each run has its own record of its loop threads, so a stopping thread only ever forces the run
// it was started for. Termination signals are handled only when the server was built to.
class Server : public IServer, public std::enable_shared_from_this<Server> {
public:
    // How long the stopping thread lets the loop threads finish before it forces the loop to stop.
    static constexpr std::chrono::microseconds kStopTimeout{5000000};
    // How long a Start waits for the previous run's threads to leave the loop.
    static constexpr std::chrono::seconds kRestartWait{15};
    // How long a caller waits for a Start or Stop under way on another thread.
    static constexpr std::chrono::seconds kTransitionWait{30};
    // How long WaitOnExit waits once a stop has been asked for.
    static constexpr std::chrono::seconds kExitWaitAfterStop{10};

    Server(const boost::optional<DispatcherTagType>& dispatcherTag, uint64_t numberOfThreads,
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
           const std::shared_ptr<logging::Logger>& logger, bool handleTerminationSignals);
    ~Server() override;

    void Print(std::ostream* stream) const override;
    void Dispatch(std::function<void()>&& work, const char* description) override;
    void Post(std::function<void()>&& work, const char* description) override;
    bool RunningInThisThread() const override;
    bool IsThreadSafe() const override;
    const void* GetDispatcherId() const override;
    const void* GetUnderlyingDispatcherId() const override;

    bool TryCreateUdpSocket(const std::shared_ptr<IpAddress>& address, const UdpSocketOptions& options,
                            std::shared_ptr<ISocket>* out) override;
    bool TryCreateUdpSocket(const std::shared_ptr<IpAddress>& address, const Port& port,
                            const UdpSocketOptions& options, std::shared_ptr<ISocket>* out) override;
    std::shared_ptr<ConnectionManager> GetUdpSocketConnectionManager() const override;

    void Start() override;
    void WaitOnExit() override;
    void Stop() override;
    bool IsRunning() const override;
    std::shared_ptr<threading::IFuture<void>> GetAllDestructionFutures() const override;
    std::unique_ptr<disposable::IDisposable> RegisterServerShutdownHandler(const ShutdownHandlerType& handler) override;
    boost::optional<DispatcherTagType> GetDispatcherTag() const override;
    std::shared_ptr<threading::WorkloadMeter> GetWorkloadMeter() const override;

    std::shared_ptr<ConnectionManager> GetTcpSocketConnectionManager() const override;
    std::shared_ptr<ConnectionManager> GetAcceptorConnectionManager() const override;
    bool TryCreateTcpSocket(const std::shared_ptr<IpAddress>& address, const Port& port,
                            const TcpSocketOptions& options, std::shared_ptr<ISocket>* out) override;
    std::shared_ptr<IAcceptor> CreateAcceptor(const std::shared_ptr<IpAddress>& address, const Port& port,
                                              const TcpSocketOptions& options) override;
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& initialTimeout,
                                                     const std::chrono::microseconds& repeatTimeout,
                                                     const char* description) override;
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds& timeout,
                                                     const char* description) override;
    std::shared_ptr<IResolver> CreateResolver() const override;
    std::shared_ptr<threading::IDispatcher> CreateStrandBasedDispatcher() override;

private:
    using ShutdownEvent = event::EventHandler<>;

    // The loop threads of one Start.
    struct Run {
        explicit Run(uint64_t threads) : threadsLeft(threads) {}
        uint64_t threadsLeft;
        bool exited = false;
    };

    void RequestState(bool running);
    // False when the previous run's threads never left the loop; the server then stays stopped.
    bool StartRun();
    void StopRun();
    void RunLoop(const std::shared_ptr<Run>& run);
    void EndRun(const std::shared_ptr<Run>& run);
    void RegisterSignalHandler();
    bool RegisterSocket(bool created, const std::shared_ptr<ISocket>& socket,
                        const std::shared_ptr<ConnectionManager>& manager, std::shared_ptr<ISocket>* out);

    const boost::optional<DispatcherTagType> dispatcherTag_;
    const uint64_t numberOfThreads_;
    const std::shared_ptr<const environment::TimerFactory> timerFactory_;
    const std::shared_ptr<environment::TimerManager> timerManager_;
    const std::shared_ptr<AcceptorFactory> acceptorFactory_;
    const std::shared_ptr<ResolverFactory> resolverFactory_;
    const std::shared_ptr<const environment::WorkFactory> workFactory_;
    const std::shared_ptr<ISocketFactory> socketFactory_;
    const std::shared_ptr<ConnectionManager> udpSocketConnectionManager_;
    const std::shared_ptr<ConnectionManager> tcpSocketConnectionManager_;
    const std::shared_ptr<ConnectionManager> acceptorConnectionManager_;
    const std::shared_ptr<ResolverManager> resolverManager_;
    const std::shared_ptr<AcceptorManager> acceptorManager_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<environment::IoService> ioService_;
    const std::shared_ptr<ShutdownEvent> shutdownEvent_;
    const std::shared_ptr<logging::Logger> logger_;
    // Touched only by the thread carrying out a transition.
    std::shared_ptr<environment::Work> work_;
    std::optional<environment::BoostSignalSet> signalSet_;
    bool needsRestart_ = false;

    // Life cycle, all under mutex_.
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    bool desiredRunning_ = false;
    bool actualRunning_ = false;
    bool transitioning_ = false;
    std::thread::id transitioner_;
    std::optional<std::chrono::steady_clock::time_point> stopRequestedAt_;
    std::shared_ptr<Run> currentRun_;
    std::atomic<bool> running_{false};
};

}  // namespace network
}  // namespace tavrin
