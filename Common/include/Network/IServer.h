#pragma once

#include "Common/Disposable/IDisposable.h"
#include "Common/Network/IAcceptorFactory.h"
#include "Common/Network/IResolverFactory.h"
#include "Common/Network/IStrandFactory.h"
#include "Common/Network/ITcpSocketFactory.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Network/IUdpSocketFactory.h"

#include <cstdint>
#include <functional>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace threading {
template <typename T>
class IFuture;
class WorkloadMeter;
}  // namespace threading

namespace network {

// One I/O loop seen as a dispatcher that also creates sockets, acceptors, timers and resolvers on
// its loop, and can be started, stopped and waited for.
class IServer : public IUdpSocketFactory,
                public ITcpSocketFactory,
                public IAcceptorFactory,
                public ITimerFactory,
                public IResolverFactory,
                public IStrandFactory {
public:
    using DispatcherTagType = uint64_t;
    using ShutdownHandlerType = std::function<bool()>;

    ~IServer() override = default;

    virtual void Start() = 0;
    // Blocks until the loop threads of the current run have returned; returns at once on a loop thread.
    virtual void WaitOnExit() = 0;
    virtual void Stop() = 0;
    virtual bool IsRunning() const = 0;
    // Completes once every registered socket, acceptor and resolver handed out has been destroyed.
    virtual std::shared_ptr<threading::IFuture<void>> GetAllDestructionFutures() const = 0;
    // Called on a loop thread when a termination signal reaches the running server (servers built
    // to handle termination signals only).
    virtual std::unique_ptr<disposable::IDisposable> RegisterServerShutdownHandler(
        const ShutdownHandlerType& handler) = 0;
    virtual boost::optional<DispatcherTagType> GetDispatcherTag() const = 0;
    virtual std::shared_ptr<threading::WorkloadMeter> GetWorkloadMeter() const = 0;
};

}  // namespace network
}  // namespace tavrin
