#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Network/IServerFactory.h"
#include "Common/Network/IServerProvider.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace network {

class AllowDestructionServerDecorator;

// Hands out each server wrapped in a decorator and holds it weakly: when the last handle of a server
// goes, on the thread that releases it, the server's entry is removed, the server is stopped and its
// loop waited for. Must be owned by a shared pointer.
class ServerProvider final : public IServerProvider, public std::enable_shared_from_this<ServerProvider> {
public:
    ServerProvider(const std::shared_ptr<const IServerFactory>& serverFactory,
                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);
    ~ServerProvider() override;

    bool TryGetServer(std::shared_ptr<IServer>* out,
                      const boost::optional<IServer::DispatcherTagType>& dispatcherTag) override;
    bool TryCreateServer(std::shared_ptr<IServer>* out,
                         const boost::optional<IServer::DispatcherTagType>& dispatcherTag) override;
    bool TryGetFirstServer(std::shared_ptr<IServer>* out) const override;
    WorkloadsByDispatcherType GetWorkloadsByDispatcher(
        const boost::optional<IServer::DispatcherTagType>& dispatcherTag) const override;
    void Stop() const override;

    void Print(std::ostream* stream) const override;

private:
    using ServersTable =
        container::ThreadsafeLookupTable<IServer::DispatcherTagType, std::weak_ptr<AllowDestructionServerDecorator>>;

    // Runs when a handed-out decorator is destroyed.
    void OnServerReleased(const std::weak_ptr<AllowDestructionServerDecorator>& decorator,
                          const std::shared_ptr<IServer>& server, IServer::DispatcherTagType dispatcherTag);
    void StopLiveServers() const;

    const std::shared_ptr<const IServerFactory> serverFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    std::atomic<IServer::DispatcherTagType> nextTag_{0};
    ServersTable servers_;
};

}  // namespace network
}  // namespace tavrin
