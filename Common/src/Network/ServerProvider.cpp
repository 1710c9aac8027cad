/*
 * Creates servers, files them by dispatcher tag and stops them once their users let go. The map
 * holds weak pointers to decorators, so callers own the lifetime: when the last reference to a
 * decorator goes, its disposal action calls OnServerReleased, which removes the entry and stops
 * the real server. Lookups must therefore lock an entry before using it and cope with one that has
 * expired. Stopping always asks the server to stop first and then blocks until it has exited.
 */
#include "Common/Network/ServerProvider.h"

#include "Common/System/Checks.h"
#include "Common/Threading/WorkloadMeter.h"
#include "Network/AllowDestructionServerDecorator.h"

#include <exception>

namespace tavrin {
namespace network {
namespace {

// True when both refer to the same object, also after it has been destroyed.
bool SameOwner(const std::weak_ptr<AllowDestructionServerDecorator>& a,
               const std::weak_ptr<AllowDestructionServerDecorator>& b) {
    // Compares control blocks instead of locked pointers. An expired weak_ptr locks to null, which
    // would make two different dead decorators look alike; owner_before still tells them apart.
    return !a.owner_before(b) && !b.owner_before(a);
}

// Blocks the calling thread until the server has exited. Stop has to come first, as the wait alone
// gives the server no reason to end.
void StopAndWait(const std::shared_ptr<IServer>& server) {
    server->Stop();
    server->WaitOnExit();
}

}  // namespace

ServerProvider::ServerProvider(const std::shared_ptr<const IServerFactory>& serverFactory,
                               const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : serverFactory_(serverFactory), disposableFactory_(disposableFactory) {}

ServerProvider::~ServerProvider() {
    // An exception leaving a destructor would terminate the process, so failures end here.
    try {
        StopLiveServers();
    } catch (const std::exception& exception) {
        TAVRIN_DEBUG_ASSERT(false, "Stopping the servers of [" << *this << "] failed: " << exception.what());
    }
}

bool ServerProvider::TryGetServer(std::shared_ptr<IServer>* out,
                                  const boost::optional<IServer::DispatcherTagType>& dispatcherTag) {
    if (!dispatcherTag) {
        return false;
    }
    // A copy of the weak pointer is taken from the map and locked afterwards. The copy also serves
    // below as the identity of the entry that was found.
    std::weak_ptr<AllowDestructionServerDecorator> entry;
    if (!servers_.TryValueFor(*dispatcherTag, &entry)) {
        return false;
    }
    if (auto decorator = entry.lock()) {
        *out = std::move(decorator);
        return true;
    }
    out->reset();
    // Only the expired entry that was found goes: a new server of the same tag may have replaced it.
    servers_.RemoveMappingIf(*dispatcherTag, [&entry](std::weak_ptr<AllowDestructionServerDecorator>* current) {
        return SameOwner(*current, entry);
    });
    return false;
}

bool ServerProvider::TryCreateServer(std::shared_ptr<IServer>* out,
                                     const boost::optional<IServer::DispatcherTagType>& dispatcherTag) {
    // Read and advanced in one atomic step, so concurrent calls without a tag get different tags.
    IServer::DispatcherTagType tag;
    if (dispatcherTag) {
        tag = *dispatcherTag;
        nextTag_.store(tag + 1);
    } else {
        tag = nextTag_.fetch_add(1);
    }

    // Until Insert below succeeds the server is known only to this call, so each failure path has
    // to deal with it here.
    const auto server = serverFactory_->CreateServer(tag);
    // The disposal action needs the tag; failing here keeps the exception out of a destructor.
    TAVRIN_CHECK(server->GetDispatcherTag().has_value(),
                 "Dispatcher tag needs to be initialized for [" << *this << "] and [" << *server << "]");
    server->Start();
    const auto decorator = std::make_shared<AllowDestructionServerDecorator>(server);

    if (!servers_.Insert(tag, decorator)) {
        TAVRIN_DEBUG_ASSERT(false, "We were unable to insert server [" << *decorator << "] into the servers_ map.");
        // Its loop threads would otherwise keep the unused server running for ever.
        StopAndWait(server);
        return false;
    }

    // The decorator owns the disposal action, so a strong pointer to the decorator inside it would
    // form a cycle and the release would never happen. The provider and the real server are
    // captured strongly instead, because both are needed while the decorator is being destroyed.
    // The action is attached only after a successful Insert: a rejected decorator has no entry for
    // it to remove.
    std::weak_ptr<AllowDestructionServerDecorator> weakDecorator = decorator;
    decorator->SetDisposable(
        disposableFactory_->CreateAllDisposable([self = shared_from_this(), weakDecorator, server, tag] {
            self->OnServerReleased(weakDecorator, server, tag);
        }));
    *out = decorator;
    return true;
}

bool ServerProvider::TryGetFirstServer(std::shared_ptr<IServer>* out) const {
    servers_.Visit(
        [out](const IServer::DispatcherTagType&, const std::weak_ptr<AllowDestructionServerDecorator>& entry) {
            if (auto decorator = entry.lock()) {
                *out = std::move(decorator);
            }
        });
    return static_cast<bool>(*out);
}

// With a tag, the result holds at most that one server and is empty if the tag is unknown or its
// decorator has expired. Without a tag, it covers the live servers in the map.
IServerProvider::WorkloadsByDispatcherType ServerProvider::GetWorkloadsByDispatcher(
    const boost::optional<IServer::DispatcherTagType>& dispatcherTag) const {
    WorkloadsByDispatcherType workloads;
    const auto add = [&workloads](const std::shared_ptr<AllowDestructionServerDecorator>& decorator) {
        const auto serverTag = decorator->GetDispatcherTag();
        TAVRIN_CHECK(serverTag.has_value(), "Server [" << *decorator << "] must have a dispatcher tag");
        workloads.emplace(*serverTag, decorator->GetWorkloadMeter()->GetWorkloads());
    };
    if (dispatcherTag) {
        std::weak_ptr<AllowDestructionServerDecorator> entry;
        if (servers_.TryValueFor(*dispatcherTag, &entry)) {
            // The locked pointer keeps the decorator alive while its workloads are read.
            if (const auto decorator = entry.lock()) {
                add(decorator);
            }
        }
        return workloads;
    }
    servers_.Visit(
        [&add](const IServer::DispatcherTagType&, const std::weak_ptr<AllowDestructionServerDecorator>& entry) {
            if (const auto decorator = entry.lock()) {
                add(decorator);
            }
        });
    return workloads;
}

// Stops the servers but leaves their entries in the map, so TryGetServer can still return a
// stopped one while somebody holds it. Its later release calls Stop and WaitOnExit on the same
// server again.
void ServerProvider::Stop() const {
    StopLiveServers();
}

void ServerProvider::Print(std::ostream* stream) const {
    *stream << "ServerProvider[]";
}

// Called from the disposal action set in TryCreateServer. The weak pointer has already expired by
// then and serves for comparison only, which is why the real server is passed separately.
void ServerProvider::OnServerReleased(const std::weak_ptr<AllowDestructionServerDecorator>& decorator,
                                      const std::shared_ptr<IServer>& server,
                                      IServer::DispatcherTagType dispatcherTag) {
    // Removes this decorator's own entry only, never that of a newer server of the same tag.
    const bool removed =
        servers_.RemoveMappingIf(dispatcherTag, [&decorator](std::weak_ptr<AllowDestructionServerDecorator>* current) {
            return SameOwner(*current, decorator);
        });
    TAVRIN_DEBUG_ASSERT(removed, "A server destructed for dispatcher tag ["
                                     << dispatcherTag << "] without use being able to account for it.");
    // Runs inside the decorator's destructor: nothing may escape.
    try {
        // The entry is removed before this wait, so the tag can be used for a new server while the
        // old one is still shutting down.
        StopAndWait(server);
    } catch (const std::exception& exception) {
        TAVRIN_DEBUG_ASSERT(false, "Stopping server [" << *server << "] failed: " << exception.what());
    }
}

void ServerProvider::StopLiveServers() const {
    servers_.Visit([](const IServer::DispatcherTagType&, const std::weak_ptr<AllowDestructionServerDecorator>& entry) {
        if (const auto decorator = entry.lock()) {
            StopAndWait(decorator);
        }
    });
}

}  // namespace network
}  // namespace tavrin
