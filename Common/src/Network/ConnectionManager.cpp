/*
 * Tracks sockets in three tables: plain sockets, and, by socket id, weak references to decorators
 * and to shared proxies. A closed event removes a plain socket, while the completion of a
 * destruction future removes a decorator or proxy entry. These callbacks hold the manager weakly,
 * so they do not keep it alive, and registration needs the manager to be owned by a shared_ptr.
 * Since an id can come to belong to a newer object, removals by id first check that the entry is
 * still the expected one.
 */
#include "Common/Network/ConnectionManager.h"

#include "Common/Event/EventHandler.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/NotifyOnDestructionSocketDecoratorFactory.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Common/Threading/FutureFactory.h"
#include "Network/NotifyOnDestructionSocketDecorator.h"

#include <vector>

namespace tavrin {
namespace network {

namespace {

// Compares ownership, not pointers, so it still tells two objects apart after both have expired,
// when lock() would give null for each.
template <typename T>
bool SameOwner(const std::weak_ptr<T>& left, const std::weak_ptr<T>& right) {
    return !left.owner_before(right) && !right.owner_before(left);
}

}  // namespace

ConnectionManager::ConnectionManager(const std::shared_ptr<threading::FutureFactory>& futureFactory,
                                     const std::shared_ptr<NotifyOnDestructionSocketDecoratorFactory>& decoratorFactory,
                                     const std::shared_ptr<logging::Logger>& logger)
    : futureFactory_(futureFactory),
      decoratorFactory_(decoratorFactory),
      logger_(logger),
      sharedSockets_(kTableBuckets),
      decorators_(kTableBuckets) {}

// Adds the socket, wraps it in a decorator, records the decorator and finally listens for the
// close. The scope guards undo the finished steps on an early return or an exception, and the
// output is written only on success.
bool ConnectionManager::TryRegisterSocket(const std::shared_ptr<ISocket>& socket,
                                          std::shared_ptr<ISocket>* decoratedSocket) {
    TAVRIN_CHECK(socket != nullptr, "A null socket cannot be registered");
    if (!sockets_.Insert(socket)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert the socket [" << *socket << "] in the connections collection");
        return false;
    }
    system::ScopeExit removeSocket([this, socket] { sockets_.Remove(socket); });

    const std::weak_ptr<ConnectionManager> weakSelf = shared_from_this();
    auto decorator = decoratorFactory_->CreateNotifyOnDestructionSocketDecorator(socket);
    const SocketId socketId = socket->GetSocketId();
    // The continuation and the table hold the decorator weakly: a strong reference would prevent
    // the very destruction they wait for.
    const std::weak_ptr<NotifyOnDestructionSocketDecorator> weakDecorator = decorator;
    auto cleanUp = threading::internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
        decorator->GetDestructionFuture(),
        [weakSelf, socketId, weakDecorator](const threading::IFuture<void>&,
                                            const std::shared_ptr<threading::IPromise<void>>& promise) {
            // Resolves the promise on every way out, including when the manager no longer exists.
            system::ScopeExit resolve([&promise] { promise->Resolve(); });
            if (auto manager = weakSelf.lock()) {
                // Only this decorator's own entry: a newer socket of the same identity keeps its own.
                if (!manager->decorators_.RemoveMappingIf(socketId, [&weakDecorator](const DecoratorEntry* entry) {
                        return SameOwner(entry->first, weakDecorator);
                    })) {
                    TAVRIN_DEBUG_ASSERT(false, "Unable to remove decorator mapping for [" << socketId << "]");
                }
            }
        });
    std::shared_ptr<threading::IFuture<void>> sharedCleanUp = cleanUp->Share();
    if (!decorators_.Insert(socketId, DecoratorEntry(weakDecorator, sharedCleanUp))) {
        // The table has no entry for this decorator, so its cleanup would find nothing to remove;
        // the future is let go before the decorator is destroyed.
        sharedCleanUp.reset();
        TAVRIN_DEBUG_ASSERT(false,
                            "Unable to insert the socket decorator [" << *decorator << "] in the decorator collection");
        // Destroying the decorator closes the socket it wraps.
        decorator.reset();
        return false;
    }
    // Declared after removeSocket, so on failure it runs first: the mapping goes, then the socket.
    // The reference to weakDecorator is valid because that local outlives the guard.
    system::ScopeExit removeMapping([this, socketId, &weakDecorator] {
        decorators_.RemoveMappingIf(
            socketId, [&weakDecorator](const DecoratorEntry* entry) { return SameOwner(entry->first, weakDecorator); });
    });

    // The last step that can fail, which is why the guards are dismissed only after it.
    InstallClosedListener(socket);

    removeMapping.Dismiss();
    removeSocket.Dismiss();
    *decoratedSocket = std::move(decorator);
    return true;
}

// Tracks the socket without a decorator, so it has no entry in decorators_ and the destruction
// future queries do not cover it.
bool ConnectionManager::TryRegisterTcpSocket(const std::shared_ptr<ISocket>& socket) {
    TAVRIN_CHECK(socket != nullptr, "A null socket cannot be registered");
    if (!sockets_.Insert(socket)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert the socket [" << *socket << "] in the connections collection");
        return false;
    }
    system::ScopeExit removeSocket([this, socket] { sockets_.Remove(socket); });
    InstallClosedListener(socket);
    removeSocket.Dismiss();
    return true;
}

// The registration is handed to the socket as a disposable, so the manager need not keep it. The
// listener's weak pointer lets a socket outlive the manager.
void ConnectionManager::InstallClosedListener(const std::shared_ptr<ISocket>& socket) {
    using ClosedEvent = event::EventHandler<const std::shared_ptr<ISocket>&>;
    auto listener =
        ClosedEvent::CreateEventListener(&ConnectionManager::OnSocketClosed,
                                         std::weak_ptr<ConnectionManager>(shared_from_this()), std::placeholders::_1);
    socket->AddDisposable(socket->RegisterClosedEventHandler(listener));
}

// Touches plain sockets only; decorator and shared proxy entries stay until their own cleanup
// removes them.
void ConnectionManager::StopAll() {
    sockets_.Visit([](const std::shared_ptr<ISocket>& socket) {
        // Closing can raise the closed event, whose handler removes this socket from the table
        // being visited. The copy keeps the socket alive until Close returns, even if the table
        // held the last other reference.
        const auto keep = socket;
        keep->Close();
    });
    sockets_.Clear();
}

// The table does not keep the proxy alive; the caller must. The destruction future has to belong
// to this proxy, as its completion is what removes the entry.
bool ConnectionManager::TryRegisterSharedSocket(const std::shared_ptr<ISharedSocketProxy>& proxy,
                                                const std::shared_ptr<threading::IFuture<void>>& destructionFuture) {
    TAVRIN_CHECK(proxy != nullptr && destructionFuture != nullptr,
                 "A shared socket needs a proxy and its destruction future");
    const SocketId socketId = proxy->GetSocketId();
    const std::weak_ptr<ConnectionManager> weakSelf = shared_from_this();
    const std::weak_ptr<ISharedSocketProxy> weakProxy = proxy;
    auto cleanUp = threading::internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
        destructionFuture, [weakSelf, socketId, weakProxy](const threading::IFuture<void>&,
                                                           const std::shared_ptr<threading::IPromise<void>>& promise) {
            system::ScopeExit resolve([&promise] { promise->Resolve(); });
            if (auto manager = weakSelf.lock()) {
                if (!manager->sharedSockets_.RemoveMappingIf(socketId, [&weakProxy](const SharedSocketEntry* entry) {
                        return SameOwner(entry->first, weakProxy);
                    })) {
                    TAVRIN_DEBUG_ASSERT(false, "Unable to remove shared socket mapping for [" << socketId << "]");
                }
            }
        });
    // Stores the cleanup future beside the weak proxy, as is done for decorators.
    if (!sharedSockets_.Insert(socketId, SharedSocketEntry(weakProxy, cleanUp->Share()))) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to insert the socket [" << *proxy << "] in the connections collection");
        return false;
    }
    return true;
}

// Returns true only for a proxy that is still alive, and then the caller shares its ownership. It
// does not check whether the proxy is open.
bool ConnectionManager::TryGetSharedSocket(const SocketId& socketId, std::shared_ptr<ISharedSocketProxy>* proxy) {
    SharedSocketEntry entry;
    if (!sharedSockets_.TryValueFor(socketId, &entry)) {
        return false;
    }
    *proxy = entry.first.lock();
    if (*proxy) {
        return true;
    }
    // The proxy has expired, so its entry is dropped now. The ownership check spares a new proxy
    // registered under the same id since the lookup.
    sharedSockets_.RemoveMappingIf(
        socketId, [&entry](const SharedSocketEntry* current) { return SameOwner(current->first, entry.first); });
    return false;
}

// Each pass either returns an open proxy or removes the entry it looked at, so the search ends
// with a usable proxy or an empty table.
bool ConnectionManager::TryGetFirstSharedSocket(std::shared_ptr<ISharedSocketProxy>* proxy) {
    for (;;) {
        auto first = sharedSockets_.FindFirstIf([](const SocketId&, const SharedSocketEntry&) { return true; });
        if (!first) {
            return false;
        }
        if (auto live = first->second.first.lock()) {
            if (live->IsOpen()) {
                *proxy = std::move(live);
                return true;
            }
            TAVRIN_DEBUG_ASSERT(live->IsOpen(),
                                "A closed shared socket was found [" << *live << "] in the connections collection");
        }
        // Reached for expired and for closed proxies alike; comparing owners works for both.
        const auto& stale = first->second.first;
        sharedSockets_.RemoveMappingIf(
            first->first, [&stale](const SharedSocketEntry* current) { return SameOwner(current->first, stale); });
    }
}

// Gives the decorator's own destruction future, not the cleanup future stored beside it. An
// expired decorator counts as not found, and the output is then left untouched.
bool ConnectionManager::TryGetDestructionFuture(const SocketId& socketId,
                                                std::shared_ptr<threading::IFuture<void>>* future) const {
    DecoratorEntry entry;
    if (!decorators_.TryValueFor(socketId, &entry)) {
        return false;
    }
    if (auto decorator = entry.first.lock()) {
        *future = decorator->GetDestructionFuture();
        return true;
    }
    return false;
}

// A snapshot: decorators registered after the visit are not waited for, and those already expired
// are skipped.
std::shared_ptr<threading::IFuture<void>> ConnectionManager::GetAllDestructionFutures() const {
    std::vector<std::shared_ptr<threading::IFuture<void>>> futures;
    decorators_.Visit([&futures](const SocketId&, const DecoratorEntry& entry) {
        if (auto decorator = entry.first.lock()) {
            futures.push_back(decorator->GetDestructionFuture());
        }
    });
    return futureFactory_->Aggregate<void>(futures);
}

// Removes the plain socket only. Its decorator may still be in use, so that mapping waits for the
// decorator's destruction.
void ConnectionManager::OnSocketClosed(const std::shared_ptr<ISocket>& socket) {
    TAVRIN_LOG(logger_, Debug) << "Connection was closed on socket [" << *socket << "].";
    sockets_.Remove(socket);
}

}  // namespace network
}  // namespace tavrin
