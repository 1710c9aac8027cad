/*
 * Replaces a network server and its factory in tests that look at life-cycle calls and dispatcher
 * tags, not at traffic. The factory builds a new server for each request, records it under a lock
 * and returns it as an IServer; Created then hands a test the same objects as their concrete type,
 * so it can read their counters. Requests for sockets, timers, resolvers and the like create
 * nothing and answer false or null.
 */
#pragma once

#include "Common/Network/IServer.h"
#include "Common/Network/IServerFactory.h"
#include "Common/System/Checks.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace network {
namespace fakes {

// A server that only counts its life-cycle calls.
class ServerProviderFakeServer final : public IServer {
public:
    explicit ServerProviderFakeServer(const boost::optional<DispatcherTagType>& tag) : tag_(tag) {}

    // Public and atomic, so a test can read the counts while other threads make the calls.
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<int> waits{0};

    // A server with tag 3 prints "FakeServer[3]", one without a tag "FakeServer[N/A]".
    void Print(std::ostream* stream) const override {
        *stream << "FakeServer[" << (tag_ ? std::to_string(*tag_) : std::string("N/A")) << "]";
    }
    // The work runs on the caller's thread before the call returns, so it must not take a
    // non-recursive lock that the caller holds.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    // Posted work is not deferred either: it has finished before the statement after Post runs.
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return false; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    // On false the out pointer is left as the caller passed it, here and in the other socket
    // methods.
    bool TryCreateUdpSocket(const std::shared_ptr<IpAddress>&, const UdpSocketOptions&,
                            std::shared_ptr<ISocket>*) override {
        return false;
    }
    bool TryCreateUdpSocket(const std::shared_ptr<IpAddress>&, const Port&, const UdpSocketOptions&,
                            std::shared_ptr<ISocket>*) override {
        return false;
    }
    std::shared_ptr<ConnectionManager> GetUdpSocketConnectionManager() const override { return nullptr; }
    void Start() override { ++starts; }
    void WaitOnExit() override { ++waits; }
    void Stop() override { ++stops; }
    // Derived from the counters instead of kept as a flag: after two starts and one stop the
    // server still counts as running, and a second stop ends that.
    bool IsRunning() const override { return starts > stops; }
    std::shared_ptr<threading::IFuture<void>> GetAllDestructionFutures() const override { return nullptr; }
    std::unique_ptr<disposable::IDisposable> RegisterServerShutdownHandler(const ShutdownHandlerType&) override {
        return nullptr;
    }
    boost::optional<DispatcherTagType> GetDispatcherTag() const override { return tag_; }
    std::shared_ptr<threading::WorkloadMeter> GetWorkloadMeter() const override {
        TAVRIN_FAIL("Server doesn't support this call");
    }
    std::shared_ptr<ConnectionManager> GetTcpSocketConnectionManager() const override { return nullptr; }
    std::shared_ptr<ConnectionManager> GetAcceptorConnectionManager() const override { return nullptr; }
    bool TryCreateTcpSocket(const std::shared_ptr<IpAddress>&, const Port&, const TcpSocketOptions&,
                            std::shared_ptr<ISocket>*) override {
        return false;
    }
    std::shared_ptr<IAcceptor> CreateAcceptor(const std::shared_ptr<IpAddress>&, const Port&,
                                              const TcpSocketOptions&) override {
        return nullptr;
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds&, const std::chrono::microseconds&,
                                                     const char*) override {
        return nullptr;
    }
    std::shared_ptr<environment::ITimer> CreateTimer(const std::chrono::microseconds&, const char*) override {
        return nullptr;
    }
    std::shared_ptr<IResolver> CreateResolver() const override { return nullptr; }
    std::shared_ptr<threading::IDispatcher> CreateStrandBasedDispatcher() override { return nullptr; }

private:
    const boost::optional<DispatcherTagType> tag_;
};

// Makes fake servers and keeps them, so tests can look at the servers behind the handles.
class ServerProviderFakeServerFactory final : public IServerFactory {
public:
    // Pass false to imitate a factory whose servers carry no tag even when one was asked for.
    explicit ServerProviderFakeServerFactory(bool honoursTag = true) : honoursTag_(honoursTag) {}

    std::shared_ptr<IServer> CreateServer(const boost::optional<IServer::DispatcherTagType>& tag) const override {
        auto server = std::make_shared<ServerProviderFakeServer>(honoursTag_ ? tag : boost::none);
        // The server is built before the lock is taken; the mutex guards only the list.
        std::lock_guard<std::mutex> lock(mutex_);
        created_.push_back(server);
        return server;
    }

    // Returns a copy of the list, so a test can walk it without the lock while more servers are
    // made. The servers themselves are shared and stay alive as long as the factory or a copy
    // holds them.
    std::vector<std::shared_ptr<ServerProviderFakeServer>> Created() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return created_;
    }

private:
    const bool honoursTag_;
    mutable std::mutex mutex_;
    // Mutable, like the mutex, because CreateServer is const and still records what it made.
    mutable std::vector<std::shared_ptr<ServerProviderFakeServer>> created_;
};

}  // namespace fakes
}  // namespace network
}  // namespace tavrin
