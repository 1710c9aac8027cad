#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Network/SocketId.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinDebugAssert.h"
#include "Protocol/Utility/IManagerFactory.h"

#include <memory>
#include <typeinfo>

namespace tavrin {
namespace protocol {
namespace utility {

// The manager of one kind for each local socket of a peer connection, made by the factory when the
// socket is registered. Safe for any thread (one lock per bucket).
template <typename Manager, typename... Arguments>
class ManagersBySocketId : public std::enable_shared_from_this<ManagersBySocketId<Manager, Arguments...>> {
public:
    using Factory = IManagerFactory<Manager, Arguments...>;

    static constexpr uint32_t kBucketCount = 19;

    ManagersBySocketId(const std::shared_ptr<const Factory>& factory,
                       const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
        : factory_(factory), disposableFactory_(disposableFactory) {}

    // Makes and enters the socket's manager; disposing the result removes it. A socket that has one
    // already is a broken promise of the caller: it throws and changes nothing.
    std::unique_ptr<disposable::IDisposable> RegisterManager(const network::SocketId& socketId,
                                                             Arguments... arguments) {
        std::shared_ptr<Manager> manager = factory_->CreateManager(socketId, arguments...);
        const bool inserted = table_.Insert(socketId, manager);
        TAVRIN_CHECK(inserted,
                     "Unable to insert an manager for [" << socketId << "] for [" << typeid(Manager).name() << "]");
        const std::weak_ptr<Manager> registered = manager;
        return disposableFactory_->CreateAllDisposable(
            [self = this->shared_from_this(), socketId, registered] { self->DeregisterManager(socketId, registered); });
    }

    // *manager is emptied when the socket has none.
    bool TryGetManager(const network::SocketId& socketId, std::shared_ptr<Manager>* manager) const {
        *manager = table_.ValueFor(socketId, nullptr);
        return *manager != nullptr;
    }

    void DeregisterManager(const network::SocketId& socketId) {
        TAVRIN_DEBUG_ASSERT(table_.RemoveMapping(socketId), "Unable to remove Manager for [" << socketId << "]");
    }

private:
    // Removes the socket's entry only while it still holds the manager this registration made.
    void DeregisterManager(const network::SocketId& socketId, const std::weak_ptr<Manager>& registered) {
        const std::shared_ptr<Manager> expected = registered.lock();
        const bool removed = table_.RemoveMappingIf(
            socketId, [&expected](std::shared_ptr<Manager>* current) { return *current == expected; });
        TAVRIN_DEBUG_ASSERT(removed, "Unable to remove Manager for [" << socketId << "]");
    }

    const std::shared_ptr<const Factory> factory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    container::ThreadsafeLookupTable<network::SocketId, std::shared_ptr<Manager>> table_{kBucketCount};
};

}  // namespace utility
}  // namespace protocol
}  // namespace tavrin
