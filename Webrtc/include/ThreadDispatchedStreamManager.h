#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Webrtc/ThreadDispatchedStreamFactory.h"
#include "Webrtc/ThreadDispatchedStreamLookupKey.h"

#include <memory>

namespace tavrin {
namespace webrtc {

// Hands out one thread-dispatched decorator per stream and execution context while somebody holds
// it. The tables hold decorators weakly, and an entry leaves with its decorator. Owned by a shared
// pointer.
class ThreadDispatchedStreamManager : public std::enable_shared_from_this<ThreadDispatchedStreamManager> {
public:
    static constexpr uint32_t kBucketCount = 19;

    explicit ThreadDispatchedStreamManager(const std::shared_ptr<const ThreadDispatchedStreamFactory>& factory);

    // The logger serves only a logging decorator made now.
    std::shared_ptr<IStreamOrigin> GetOrCreateThreadDispatchedStreamOrigin(
        const std::shared_ptr<IStreamOrigin>& origin,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger);
    std::shared_ptr<IStreamSubscription> GetOrCreateThreadDispatchedStreamSubscription(
        const std::shared_ptr<IStreamSubscription>& subscription,
        const std::shared_ptr<threading::ThreadsafeDispatcher>& dispatcher,
        const std::shared_ptr<logging::Logger>& logger);

    // Entries of live and of not yet removed decorators.
    uint64_t GetOriginEntryCount() const { return origins_.Size(); }
    uint64_t GetSubscriptionEntryCount() const { return subscriptions_.Size(); }

private:
    template <typename T>
    using Table = container::ThreadsafeLookupTable<ThreadDispatchedStreamLookupKey, std::weak_ptr<T>,
                                                   ThreadDispatchedStreamLookupKeyHash>;

    template <typename T, typename Create>
    std::shared_ptr<T> GetOrCreate(Table<T>& table, const ThreadDispatchedStreamLookupKey& key, Create create);

    const std::shared_ptr<const ThreadDispatchedStreamFactory> factory_;
    Table<IStreamSubscription> subscriptions_;
    Table<IStreamOrigin> origins_;
};

}  // namespace webrtc
}  // namespace tavrin
