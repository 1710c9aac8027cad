/*
 * Sets up the object behind the room operations and finds or makes the room service they work
 * with. GetRoomService only assembles a chain; once subscribed, it waits for the session to be
 * online, looks for a cached service that is already in the wanted room, and otherwise makes a new
 * one. The cache maps a number to a weak pointer, so it keeps no service alive, and a new service
 * carries a callback that removes its mapping when it goes. The constructor and destructor enclose
 * all this with a start and a stop on the shared context.
 */
#include "Api/Express/RoomExpress.h"

#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/StreamSelectorStrategyFactory.h"
#include "Api/Express/StreamSelectorUtilities.h"
#include "Api/Express/WildcardTokenGeneratorFactory.h"
#include "Api/Kovra/ISdkContext.h"
#include "Sdk/Room/RoomServiceFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Peer/CommonObjectFactory.h"

#include <exception>
#include <typeinfo>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// An absent value prints as "N/A".
struct RoomExpressOptionalText {
    // A reference, not a copy: the optional must outlive this object, which holds for a temporary
    // used within one log statement.
    const boost::optional<std::string>& value;
};

std::ostream& operator<<(std::ostream& stream, const RoomExpressOptionalText& text) {
    return text.value ? stream << *text.value : stream << "N/A";
}

// Gives null both for a null argument and for an object of another implementation; the
// constructor's check turns either into an exception.
std::shared_ptr<KovraExpress> CastRoomExpressSessionExpress(
    const std::shared_ptr<tavrin::express::KovraExpress>& kovraExpress) {
    return std::dynamic_pointer_cast<KovraExpress>(kovraExpress);
}

}  // namespace

// Before C++17, a static constexpr member that gets bound to a reference needs this definition
// outside the class, or linking fails.
constexpr std::chrono::milliseconds RoomExpress::kCallbackTimeout;

// The context must not be null, because the initialisers below already call it. A null session
// object does get as far as the check in the body, which reports it as "null".
RoomExpress::RoomExpress(const std::shared_ptr<tavrin::express::KovraExpress>& kovraExpress,
                         const std::shared_ptr<api::kovra::ISdkContext>& sdkContext,
                         const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
                         const std::shared_ptr<logging::Logger>& logger)
    : kovraExpress_(kovraExpress),
      kovraExpressImplementation_(CastRoomExpressSessionExpress(kovraExpress)),
      sdkContext_(sdkContext),
      logger_(logger),
      timerFactory_(sdkContext->GetTimerFactory()),
      observablePropertyFactory_(sdkContext->GetObservablePropertyFactory()),
      disposableFactory_(sdkContext->GetDisposableFactory()),
      observableFactory_(sdkContext->GetObservableFactory()),
      sdkToCommonObservableAdapterFactory_(sdkContext->GetSdkToCommonObservableAdapterFactory()),
      streamSelectorUtilities_(sdkContext->GetStreamSelectorUtilities()),
      streamSelectorStrategyFactory_(sdkContext->GetStreamSelectorStrategyFactory()),
      wildcardTokenGeneratorFactory_(wildcardTokenGeneratorFactory),
      dispatcherFactory_(sdkContext->GetDispatcherFactory()),
      appPermissions_(sdkContext->GetCommonObjectFactory()->appPermissions_),
      applicationStatusChangeNotifier_(sdkContext->GetCommonObjectFactory()->applicationStatusChangeNotifier_),
      uuidGenerator_(sdkContext->GetCommonObjectFactory()->uuidGenerator_),
      callbackDispatcher_(sdkContext->GetDispatcherFactory()->EnsureThreadSafety(
          sdkContext->GetDispatcherFactory()->CreateProducerConsumerBasedDispatcher(
              kCallbackDispatcherCapacity, kCallbackDispatcherName, threading::ProducerConsumerOverflowPolicy::Fail,
              false))),
      roomServices_(kRoomServiceBucketCount) {
    // Has to come before the context is started: when a constructor throws, the destructor does
    // not run, so a start counted earlier would have no matching stop.
    TAVRIN_CHECK(kovraExpressImplementation_, "KovraExpress is of unexpected type ["
                                                  << (kovraExpress ? typeid(*kovraExpress).name() : "null") << "]");
    TAVRIN_LOG(logger_, Info) << "RoomExpress [" << static_cast<const void*>(this) << "] is being constructed";
    // Paired with the stop in the destructor, and placed last so that no later step can fail after
    // the start has been counted.
    sdkContext_->StartIfStopped();
}

RoomExpress::~RoomExpress() {
    // The body runs while the members still exist, so the context and the logger can be used here.
    // Jobs still pending are released after this call, when jobQueue_, declared last, is the first
    // member to be destroyed.
    sdkContext_->StopIfNoMoreStartsOutstanding();
    TAVRIN_LOG(logger_, Info) << "RoomExpress [" << static_cast<const void*>(this) << "] has been destroyed";
}

RoomExpress::ObservablePointer<RoomExpress::ExpressRoomServicePointer> RoomExpress::GetRoomService(
    const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias) {
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    // Runs once per subscription, possibly long after GetRoomService has returned, so the id and
    // alias are captured as copies and this object weakly.
    const auto subscribeStep =
        [weakSelf, roomId,
         alias](const std::shared_ptr<observable::ISubscriber<ExpressRoomServicePointer, RequestStatus>>& subscriber)
        -> std::unique_ptr<disposable::IDisposable> {
        const auto self = weakSelf.lock();
        if (!self) {
            return std::make_unique<disposable::NullDisposable>();
        }
        // The lookup happens at this point, not when GetRoomService is called, so a room entered
        // while the chain was waiting for the online status is found too.
        if (const auto found = self->TryFindActiveRoom(roomId, alias)) {
            TAVRIN_LOG(self->logger_, Debug) << "Re-using room service for room ID [" << RoomExpressOptionalText{roomId}
                                             << "] and alias [" << RoomExpressOptionalText{alias} << "]";
            subscriber->OnNext(*found);
            subscriber->OnCompleted();
            return std::make_unique<disposable::NullDisposable>();
        }
        // The atomic increment gives each attempt its own number, even on concurrent threads. A
        // failed attempt uses its number up: if creation fails for 0, the next service gets 1.
        const uint64_t id = self->nextRoomServiceId_.fetch_add(1);
        std::shared_ptr<tavrin::room::RoomService> roomService;
        try {
            roomService = tavrin::room::RoomServiceFactory::CreateRoomService(self->kovraExpress_->GetKovra());
        } catch (const std::exception& e) {
            // Reported as a status: the subscription step runs on the thread that delivers the online status.
            TAVRIN_LOG(self->logger_, Warn)
                << "Unable to create room service for room ID [" << RoomExpressOptionalText{roomId} << "] and alias ["
                << RoomExpressOptionalText{alias} << "]: [" << e.what() << "]";
            subscriber->OnError(RequestStatus::kFailed);
            return std::make_unique<disposable::NullDisposable>();
        }
        // The service can outlive this object, so its callback locks the weak pointer first and
        // does nothing once the owner, and the table with it, is gone.
        const auto service = std::make_shared<ExpressRoomService>(
            roomService, self->disposableFactory_, id, [weakSelf, roomId, alias](uint64_t goneId) {
                if (const auto owner = weakSelf.lock()) {
                    owner->OnRoomServiceGone(goneId, roomId, alias);
                }
            });
        TAVRIN_LOG(self->logger_, Debug) << "Created new room service for room ID [" << RoomExpressOptionalText{roomId}
                                         << "] and alias [" << RoomExpressOptionalText{alias} << "] with ID [" << id
                                         << "]";
        // No strong reference to the service stays behind in this object, so it lives only as long
        // as the receiver or someone after it keeps the pointer.
        subscriber->OnNext(service);
        subscriber->OnCompleted();
        return std::make_unique<disposable::NullDisposable>();
    };
    // The filter must come before Take(1). With the statuses not online, then online, the filter
    // drops the first and Take passes the second; the other way round, Take would use up its one
    // value on the first and nothing would follow. Taking one value also means that a later
    // reconnect does not produce a second service.
    return kovraExpressImplementation_->GetObservableOnlineStatus()
        ->Filter(
            [](const authentication::OnlineStatus& status) { return status == authentication::OnlineStatus::Online; })
        ->Take(1)
        ->FlatMapLatest<ExpressRoomServicePointer>(
            [weakSelf, subscribeStep, factory = observableFactory_](
                const authentication::OnlineStatus&) -> ObservablePointer<ExpressRoomServicePointer> {
                // This object may have gone during the wait, in which case the chain ends with an
                // error. The factory is captured as its own shared pointer because it is needed
                // here when the object no longer exists.
                if (weakSelf.expired()) {
                    return ExpressObservables::Throw<ExpressRoomServicePointer>(*factory, RequestStatus::kFailed);
                }
                return factory->CreateObservable<ExpressRoomServicePointer, RequestStatus>(subscribeStep);
            });
}

// Goes through the cached services and returns a strong pointer, so the service found cannot
// disappear before the caller uses it. Gives none when nothing matches.
boost::optional<RoomExpress::ExpressRoomServicePointer> RoomExpress::TryFindActiveRoom(
    const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias) const {
    boost::optional<ExpressRoomServicePointer> found;
    roomServices_.Visit([&found, &roomId, &alias](const uint64_t&, const std::weak_ptr<ExpressRoomService>& weak) {
        // Returning from the lambda leaves only the current entry, not the visit, so entries after
        // a match are skipped one by one and the first match is kept.
        if (found) {
            return;
        }
        // An entry can outlast its service until the mapping is removed, so a failed lock is
        // normal and the entry is passed over.
        const auto service = weak.lock();
        if (!service) {
            return;
        }
        const auto room = service->GetInner()->GetObservableActiveRoom()->GetValue();
        // A service that is not in a room at the moment has no active room and cannot match.
        if (!room) {
            return;
        }
        // An absent value never matches: without a room id and with the alias "lobby", the alias
        // alone decides, and with neither given the result is none. The alias is read from the
        // room at the time of the lookup, so a changed alias counts with its present value.
        if ((roomId && *roomId == room->GetRoomId()) || (alias && *alias == room->GetObservableAlias()->GetValue())) {
            found = service;
        }
    });
    return found;
}

// The id and alias serve only the log and are the ones first asked for, which need not be those of
// the room the service was last in. The number alone selects the mapping.
void RoomExpress::OnRoomServiceGone(uint64_t id, const boost::optional<std::string>& roomId,
                                    const boost::optional<std::string>& alias) {
    TAVRIN_LOG(logger_, Debug) << "Room service for room ID [" << RoomExpressOptionalText{roomId} << "] and alias ["
                               << RoomExpressOptionalText{alias} << "] with ID [" << id
                               << "] has gone out of scope, removing mapping.";
    // The number may have no mapping, since GetRoomService hands out new services without entering
    // them in the table.
    roomServices_.RemoveMapping(id);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
