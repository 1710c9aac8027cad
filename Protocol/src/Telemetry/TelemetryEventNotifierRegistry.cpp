/*
 * Keeps telemetry event notifiers in two maps, one by session id and one by stream id, next to a
 * single global notifier. When disabled, the Create methods use the shared null notifier, while
 * the global one still comes from the factory. A notifier made from an id observable is filed
 * under a new key whenever an id arrives, through a subscription stored by the notifier's address.
 * mutex_ guards both maps and the subscriptions, and a subscription has to be disposed after the
 * mutex is released. The registry must be owned by a shared_ptr before an observable overload is
 * called, since ObserveIdChanges uses shared_from_this.
 */
#include "Protocol/Telemetry/TelemetryEventNotifierRegistry.h"

#include "Protocol/Telemetry/TelemetryNullEventNotifier.h"

#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

// globalNotifier_ is built through the member notifierFactory_, as the parameter has been moved
// from by then. This needs notifierFactory_ to be declared before globalNotifier_ in the class,
// because members are initialized in declaration order.
TelemetryEventNotifierRegistry::TelemetryEventNotifierRegistry(
    bool isEnabled, std::shared_ptr<const TelemetryEventNotifierFactory> notifierFactory)
    : isEnabled_(isEnabled),
      notifierFactory_(std::move(notifierFactory)),
      globalNotifier_(notifierFactory_->CreateSessionEventNotifier(std::string())) {}

TelemetryEventNotifierRegistry::~TelemetryEventNotifierRegistry() {
    // Ends the subscriptions while the maps and the mutex still exist, whatever order the members
    // are declared in.
    idSubscriptions_.clear();
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierRegistry::GetSessionTelemetryEventNotifier(
    const std::string& sessionId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // For a notifier that follows an observable, only the latest id is found; the previous key is
    // erased when a new id arrives.
    const auto found = sessionNotifiers_.find(sessionId);
    TAVRIN_CHECK(found != sessionNotifiers_.end(), "Session id [" << sessionId << "] doesn't exist");
    return found->second;
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierRegistry::GetStreamTelemetryEventNotifier(
    const std::string& streamId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = streamNotifiers_.find(streamId);
    TAVRIN_CHECK(found != streamNotifiers_.end(), "Stream id [" << streamId << "] doesn't exist");
    return found->second;
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierRegistry::GetGlobalTelemetryEventNotifier() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return globalNotifier_;
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierRegistry::CreateSessionTelemetryEventNotifier(
    const std::string& sessionId) {
    TAVRIN_CHECK(!sessionId.empty(), "Try to create notifier with empty session id");
    std::lock_guard<std::mutex> lock(mutex_);
    auto notifier =
        isEnabled_ ? notifierFactory_->CreateSessionEventNotifier(sessionId) : TelemetryNullEventNotifier::Instance();
    // emplace keeps an entry that exists already, so a second call with the same id returns the
    // first notifier and drops the one just made.
    return sessionNotifiers_.emplace(sessionId, std::move(notifier)).first->second;
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierRegistry::CreateSessionTelemetryEventNotifier(
    const std::shared_ptr<IdObservable>& sessionIds) {
    auto notifier =
        isEnabled_ ? notifierFactory_->CreateSessionEventNotifier(sessionIds) : TelemetryNullEventNotifier::Instance();
    // No lock may be held here: ObserveIdChanges locks mutex_ itself, and so does an id delivered
    // during the subscription, while std::mutex is not recursive. Until the first id arrives, the
    // notifier is reachable only through the returned pointer.
    ObserveIdChanges(sessionIds, notifier, &TelemetryEventNotifierRegistry::sessionNotifiers_);
    return notifier;
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierRegistry::CreateStreamTelemetryEventNotifier(
    const std::string& sessionId, const std::string& streamId) {
    TAVRIN_CHECK(!sessionId.empty() && !streamId.empty(), "Try to create notifier with empty session id ["
                                                              << sessionId << "] or empty stream id [" << streamId
                                                              << "]");
    std::lock_guard<std::mutex> lock(mutex_);
    auto notifier = isEnabled_ ? notifierFactory_->CreateStreamEventNotifier(sessionId, streamId)
                               : TelemetryNullEventNotifier::Instance();
    // Streams are keyed by stream id alone. After a call with session "s1" and stream "a", a call
    // with "s2" and "a" returns the notifier made for "s1".
    return streamNotifiers_.emplace(streamId, std::move(notifier)).first->second;
}

std::shared_ptr<ITelemetryEventNotifier> TelemetryEventNotifierRegistry::CreateStreamTelemetryEventNotifier(
    const std::string& sessionId, const std::shared_ptr<IdObservable>& streamIds) {
    TAVRIN_CHECK(!sessionId.empty(), "Try to create notifier with empty session id");
    auto notifier = isEnabled_ ? notifierFactory_->CreateStreamEventNotifier(sessionId, streamIds)
                               : TelemetryNullEventNotifier::Instance();
    ObserveIdChanges(streamIds, notifier, &TelemetryEventNotifierRegistry::streamNotifiers_);
    return notifier;
}

void TelemetryEventNotifierRegistry::RemoveSessionTelemetryEventNotifier(const std::string& sessionId) {
    Remove(&sessionNotifiers_, sessionId);
}

void TelemetryEventNotifierRegistry::RemoveStreamTelemetryEventNotifier(const std::string& streamId) {
    Remove(&streamNotifiers_, streamId);
}

// Unknown ids are ignored, so removing twice does no harm. The id subscription goes together with
// the map entry; otherwise the next id would file the notifier again.
void TelemetryEventNotifierRegistry::Remove(NotifierMap* map, const std::string& id) {
    // Both are declared outside the locked block so that they outlive it: the subscription and
    // this reference to the notifier are let go only after the mutex is free.
    std::unique_ptr<disposable::IDisposable> subscription;
    std::shared_ptr<ITelemetryEventNotifier> removed;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = map->find(id);
        if (found == map->end()) {
            return;
        }
        // Moving the pointer out before the erase keeps the notifier alive, so its address still
        // serves as the key for the subscription lookup.
        removed = std::move(found->second);
        map->erase(found);
        subscription = TakeIdSubscription(removed.get());
    }
    // Disposing waits for an id callback running on another thread, which may be waiting for the lock.
    subscription.reset();
}

void TelemetryEventNotifierRegistry::ObserveIdChanges(const std::shared_ptr<IdObservable>& ids,
                                                      const std::shared_ptr<ITelemetryEventNotifier>& notifier,
                                                      NotifierMap TelemetryEventNotifierRegistry::*map) {
    // The registry stores the subscription made here. If the callbacks held strong pointers,
    // registry and subscription could keep each other alive, and the notifier would never expire.
    const std::weak_ptr<TelemetryEventNotifierRegistry> weakSelf = shared_from_this();
    const std::weak_ptr<ITelemetryEventNotifier> weakNotifier = notifier;
    // Serves as an identity only and is not dereferenced, so it may be used after the notifier is
    // gone.
    const ITelemetryEventNotifier* const key = notifier.get();
    // Remembers the key last used, across calls. It sits behind a shared pointer because a
    // non-mutable lambda can't change its own captures, but can change what they point to.
    auto lastId = std::make_shared<std::optional<std::string>>();
    auto subscription = ids->Subscribe(observable::Subscriber<std::string, std::exception>(
        [weakSelf, weakNotifier, key, map, lastId](const std::string& newId) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            if (const auto alive = weakNotifier.lock()) {
                self->OnIdChanged(alive, newId, lastId.get(), &(self.get()->*map));
                return;
            }
            // The notifier has expired, for example because the caller dropped it before an id put
            // it in a map. The subscription has no purpose any more; it is taken out under the
            // lock and disposed when this variable goes, after the unlock.
            std::unique_ptr<disposable::IDisposable> ended;
            {
                std::lock_guard<std::mutex> lock(self->mutex_);
                ended = self->TakeIdSubscription(key);
            }
        },
        [weakSelf, key] {
            // Completion ends only the subscription. The notifier stays in its map under the last
            // id until it is removed.
            if (const auto self = weakSelf.lock()) {
                std::unique_ptr<disposable::IDisposable> ended;
                {
                    std::lock_guard<std::mutex> lock(self->mutex_);
                    ended = self->TakeIdSubscription(key);
                }
            }
        },
        [](const std::exception& error) {
            TAVRIN_DEBUG_ASSERT(false, "Error [" << error.what() << "] while observing identifier changes");
        }));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // try_emplace leaves its argument unmoved when the key exists, so the pointer still holds
        // the new subscription for the reset below.
        if (idSubscriptions_.try_emplace(key, std::move(subscription)).second) {
            return;
        }
    }
    // An entry for this notifier exists already (the shared null notifier): the new subscription ends here.
    subscription.reset();
}

// Moves the notifier from its previous key to the new one under a single lock, so no lookup can
// fall between the two steps. With ids "a" then "b", the first call adds "a"; the second erases
// "a" and adds "b".
void TelemetryEventNotifierRegistry::OnIdChanged(const std::shared_ptr<ITelemetryEventNotifier>& notifier,
                                                 const std::string& newId, std::optional<std::string>* lastId,
                                                 NotifierMap* map) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (*lastId) {
        map->erase(**lastId);
    }
    map->emplace(newId, notifier);
    *lastId = newId;
}

// The caller must hold mutex_, and must let the result go only after unlocking, since disposing
// can wait for a callback that wants the same mutex. Returns null if the notifier has no
// subscription.
std::unique_ptr<disposable::IDisposable> TelemetryEventNotifierRegistry::TakeIdSubscription(
    const ITelemetryEventNotifier* notifier) {
    const auto found = idSubscriptions_.find(notifier);
    if (found == idSubscriptions_.end()) {
        return nullptr;
    }
    auto subscription = std::move(found->second);
    idSubscriptions_.erase(found);
    return subscription;
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
