/*
 * Hands out one dispatching decorator per pair of stream and dispatcher, reusing a live one and
 * creating it otherwise. Origins and subscriptions have separate tables, so equal keys in the two
 * do not clash. The tables hold weak pointers: callers keep decorators alive, and a disposable
 * attached to each decorator removes its entry. The manager must itself be owned by a shared_ptr,
 * since creating a decorator calls shared_from_this.
 */
#include "Webrtc/ThreadDispatchedStreamManager.h"

#include "Common/Disposable/DisposableFactory.h"

#include <cstdint>

namespace tavrin {
namespace webrtc {

namespace {

// The key uses the stream's id, not its address: two stream objects with the same id on the same
// dispatcher share one decorator. The dispatcher id goes through uintptr_t, then widens to 64 bits
// whatever the pointer size.
ThreadDispatchedStreamLookupKey KeyOf(const IStream& stream, const threading::ThreadsafeDispatcher& dispatcher) {
    return ThreadDispatchedStreamLookupKey{
        stream.GetStreamId(), static_cast<uint64_t>(reinterpret_cast<uintptr_t>(dispatcher.GetDispatcherId()))};
}

// Compares control blocks, which works even after the object has expired; comparing lock() results
// would fail in a cleanup that runs during the decorator's destruction.
template <typename T>
bool SameOwner(const std::weak_ptr<T>& a, const std::weak_ptr<T>& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

ThreadDispatchedStreamManager::ThreadDispatchedStreamManager(
    const std::shared_ptr<const ThreadDispatchedStreamFactory>& factory)
    : factory_(factory), subscriptions_(kBucketCount), origins_(kBucketCount) {}

template <typename T, typename Create>
std::shared_ptr<T> ThreadDispatchedStreamManager::GetOrCreate(Table<T>& table,
                                                              const ThreadDispatchedStreamLookupKey& key,
                                                              Create create) {
    // An entry may outlast its decorator, so a found key counts only if lock() succeeds. On a hit
    // create is not run, and the stream and logger passed by this caller go unused.
    std::weak_ptr<T> entry;
    if (table.TryValueFor(key, &entry)) {
        if (auto existing = entry.lock()) {
            return existing;
        }
    }
    std::shared_ptr<T> decorator = create();
    const std::weak_ptr<T> weakDecorator = decorator;
    table.AddOrUpdateMapping(key, weakDecorator);
    // The entry leaves with the decorator; a later decorator stored under the key keeps its own.
    const std::weak_ptr<ThreadDispatchedStreamManager> weakManager = shared_from_this();
    // Points into the manager, so it may be followed only while the cleanup holds the manager
    // locked; once the manager is gone, so is the table, and there is nothing to remove.
    Table<T>* const tablePointer = &table;
    decorator->AddDisposable(
        disposable::DisposableFactory().CreateAnyDisposable([weakManager, tablePointer, key, weakDecorator] {
            if (const auto manager = weakManager.lock()) {
                tablePointer->RemoveMappingIf(
                    key, [&weakDecorator](std::weak_ptr<T>* stored) { return SameOwner(*stored, weakDecorator); });
            }
        }));
    return decorator;
}

std::shared_ptr<IStreamOrigin> ThreadDispatchedStreamManager::GetOrCreateThreadDispatchedStreamOrigin(
    const std::shared_ptr<IStreamOrigin>& origin, const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) {
    return GetOrCreate(origins_, KeyOf(*origin, *dispatcher),
                       [&] { return factory_->CreateThreadDispatchedStreamOrigin(origin, dispatcher, logger); });
}

std::shared_ptr<IStreamSubscription> ThreadDispatchedStreamManager::GetOrCreateThreadDispatchedStreamSubscription(
    const std::shared_ptr<IStreamSubscription>& subscription,
    const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
    const std::shared_ptr<logging::Logger>& logger) {
    return GetOrCreate(subscriptions_, KeyOf(*subscription, *dispatcher), [&] {
        return factory_->CreateThreadDispatchedStreamSubscription(subscription, dispatcher, logger);
    });
}

}  // namespace webrtc
}  // namespace tavrin
