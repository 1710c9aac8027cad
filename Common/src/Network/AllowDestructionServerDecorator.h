#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/IServer.h"

#include <memory>

namespace tavrin {
namespace network {

// What the server provider hands out: forwards every operation to the server and, when destroyed,
// runs the provider's disposal action while it still holds the server.
class AllowDestructionServerDecorator final : public IServer,
                                              public std::enable_shared_from_this<AllowDestructionServerDecorator> {
public:
    explicit AllowDestructionServerDecorator(const std::shared_ptr<IServer>& server);
    ~AllowDestructionServerDecorator() override;

    // Set once, before the decorator is handed out; a previous disposable is destroyed.
    void SetDisposable(std::unique_ptr<disposable::IDisposable> disposable);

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
    const std::shared_ptr<IServer> server_;
    std::unique_ptr<disposable::IDisposable> disposable_;
};

}  // namespace network
}  // namespace tavrin
