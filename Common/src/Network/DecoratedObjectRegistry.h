/*
 * Keeps a server's closable objects and their decorators registered, and undoes each half of a
 * registration on its own signal. TryRegister puts the object in a set, builds its decorator, maps
 * the object to that decorator and subscribes to the closed event. The closed event takes the
 * object out of the set, while the decorator's destruction future takes out the mapping, so the
 * two may go in either order. The registry must be owned by a shared pointer before TryRegister is
 * called, because both signals reach it through a weak pointer.
 */
#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Container/ThreadsafeSet.h"
#include "Common/Event/EventHandler.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Common/Threading/FutureFactory.h"

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavrin {
namespace network {

// The registrations of one kind of closable object (acceptors, resolvers) of a server: the plain
// object is kept until its closed event or CloseAll, its decorator only weakly, together with a
// clean-up continuation on the decorator's destruction future. Any thread may call it, and it never
// holds two of its locks at once.
template <typename TObject, typename TDecorator>
class DecoratedObjectRegistry : public std::enable_shared_from_this<DecoratedObjectRegistry<TObject, TDecorator>> {
public:
    static constexpr uint32_t kTableBuckets = 19;

    using DecoratorFactoryType = std::function<std::shared_ptr<TDecorator>(const std::shared_ptr<TObject>&)>;

    // kind names the object in reports ("acceptor"); closedText opens the debug line of a close.
    DecoratedObjectRegistry(std::shared_ptr<threading::FutureFactory> futureFactory,
                            std::shared_ptr<logging::Logger> logger, const char* kind, const char* closedText)
        : futureFactory_(std::move(futureFactory)),
          logger_(std::move(logger)),
          kind_(kind),
          closedText_(closedText),
          decorators_(kTableBuckets) {}

    // On success the caller receives the only strong reference to the decorator that the registry
    // held. On false or an exception *decorated is left untouched, and the scope guards take back
    // the steps already made.
    bool TryRegister(const std::shared_ptr<TObject>& object, const DecoratorFactoryType& createDecorator,
                     std::shared_ptr<TObject>* decorated) {
        TAVRIN_CHECK(object != nullptr && decorated != nullptr, "A " << kind_ << " and a result slot are required");
        // The guard below is created only after this insert succeeds, so a refused duplicate
        // leaves the first registration's entry in the set.
        if (!objects_.Insert(object)) {
            TAVRIN_DEBUG_ASSERT(
                false, "Unable to insert the " << kind_ << " [" << *object << "] in the connections collection");
            return false;
        }
        system::ScopeExit removeObject([this, object] { objects_.Remove(object); });

        const std::weak_ptr<DecoratedObjectRegistry> weakSelf = this->shared_from_this();
        std::shared_ptr<TDecorator> decorator = createDecorator(object);
        const std::weak_ptr<TDecorator> weakDecorator = decorator;
        // The continuation holds the decorator weakly, since a strong reference would keep it
        // alive and its destruction future would never complete. The object is held strongly
        // because it is the key of the mapping to remove.
        auto cleanUp = threading::internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
            decorator->GetDestructionFuture(),
            [weakSelf, object, weakDecorator](const threading::IFuture<void>&,
                                              const std::shared_ptr<threading::IPromise<void>>& promise) {
                // Resolves on every way out, also when the registry is already gone, so whoever
                // waits for the clean-up is not left hanging.
                system::ScopeExit resolve([&promise] { promise->Resolve(); });
                if (auto registry = weakSelf.lock()) {
                    if (!registry->RemoveOwnMapping(object, weakDecorator)) {
                        TAVRIN_DEBUG_ASSERT(false, "Unable to remove decorator mapping for " << registry->kind_ << " ["
                                                                                             << *object << "]");
                    }
                }
            });
        std::shared_ptr<threading::IFuture<void>> sharedCleanUp = cleanUp->Share();
        // The key can still be taken although the set accepted the object: after a close the
        // object has left the set, but its mapping stays for as long as the earlier decorator
        // lives.
        if (!decorators_.Insert(object, Entry(weakDecorator, sharedCleanUp))) {
            sharedCleanUp.reset();
            TAVRIN_DEBUG_ASSERT(false, "Unable to insert the " << kind_ << " decorator [" << *object
                                                               << "] in the decorator collection");
            // Destroying the decorator closes the object it wraps.
            decorator.reset();
            return false;
        }
        // Covers a throw while subscribing to the closed event. Guards run in reverse order, so
        // the mapping goes first and the set entry last.
        system::ScopeExit removeMapping([this, object, &weakDecorator] { RemoveOwnMapping(object, weakDecorator); });

        using ClosedEvent = event::EventHandler<const std::shared_ptr<TObject>&>;
        // The object owns the subscription and the listener knows the registry only weakly, so a
        // long-lived object does not keep the registry alive.
        object->AddDisposable(object->RegisterClosedEventHandler(
            ClosedEvent::CreateEventListener(&DecoratedObjectRegistry::OnClosed, weakSelf, std::placeholders::_1)));

        removeMapping.Dismiss();
        removeObject.Dismiss();
        *decorated = std::move(decorator);
        return true;
    }

    // The copied pointer keeps each object alive through its Close. Mappings are left alone here;
    // they go when their decorators are destroyed.
    void CloseAll() {
        objects_.Visit([](const std::shared_ptr<TObject>& object) {
            const auto keep = object;
            keep->Close();
        });
        objects_.Clear();
    }

    // Appends to the vector without clearing it, and skips entries whose decorator has already
    // expired.
    void CollectDecoratorFutures(std::vector<std::shared_ptr<threading::IFuture<void>>>* futures) const {
        decorators_.Visit([futures](const std::shared_ptr<TObject>&, const Entry& entry) {
            if (auto decorator = entry.first.lock()) {
                futures->push_back(decorator->GetDestructionFuture());
            }
        });
    }

    // Runs the visitor on every object still registered, under the set's lock.
    template <typename Visitor>
    void VisitObjects(Visitor&& visitor) const {
        objects_.Visit(std::forward<Visitor>(visitor));
    }

    std::shared_ptr<threading::IFuture<void>> Aggregate(
        const std::vector<std::shared_ptr<threading::IFuture<void>>>& futures) const {
        return futureFactory_->Aggregate<void>(futures);
    }

    // Removes the object from the set only; the decorator may still be in use, so its mapping
    // waits for the destruction future.
    void OnClosed(const std::shared_ptr<TObject>& object) {
        TAVRIN_LOG(logger_, Debug) << closedText_ << *object << "].";
        objects_.Remove(object);
    }

private:
    using Entry = std::pair<std::weak_ptr<TDecorator>, std::shared_ptr<threading::IFuture<void>>>;

    // Only the entry of the given decorator: a refused second registration never drops the first.
    bool RemoveOwnMapping(const std::shared_ptr<TObject>& object, const std::weak_ptr<TDecorator>& decorator) {
        // Two weak pointers share an owner when neither orders before the other. This still works
        // after the decorator has expired, which is the usual case here, whereas lock() would then
        // give null for any expired decorator and could not tell them apart.
        return decorators_.RemoveMappingIf(object, [&decorator](const Entry* entry) {
            return !entry->first.owner_before(decorator) && !decorator.owner_before(entry->first);
        });
    }

    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Both texts are kept as bare pointers, so they must outlive the registry, as string literals
    // do.
    const char* const kind_;
    const char* const closedText_;
    container::ThreadsafeSet<std::shared_ptr<TObject>> objects_;
    container::ThreadsafeLookupTable<std::shared_ptr<TObject>, Entry> decorators_;
};

}  // namespace network
}  // namespace tavrin
