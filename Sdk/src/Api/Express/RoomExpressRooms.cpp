/*
 * Finds or creates rooms and joins them, wrapping callback-based room service calls as observables
 * that emit one value and complete, or fail with a status. CreateRoom is the callback entry point;
 * it runs CreateOrGetRoom, which gets a room service and lets CreateOrGetRoomWithService fill in
 * and send the options. Publishing enters through CreateOrGetRoomToPublishTo, which prefers a room
 * that is already active, and then JoinRoomForPublishing. Bad options are turned into kBadRequest,
 * and steps that find RoomExpress gone deliver nothing.
 */
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/JoinRoomOptionsBuilder.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Room/RoomOptions.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomType.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// The description a new room gets when its options give none; none for a value outside the enumeration.
boost::optional<std::string> RoomsDefaultDescription(const tavrin::room::RoomType& type) {
    // There is no default label, so compilers that check enum switches can point out a type added
    // later without a description.
    switch (type) {
        case tavrin::room::RoomType::DirectChat:
            return std::string("Direct Chat");
        case tavrin::room::RoomType::MultiPartyChat:
            return std::string("Multi Party Chat");
        case tavrin::room::RoomType::ModeratedChat:
            return std::string("Moderated Chat");
        case tavrin::room::RoomType::TownHall:
            return std::string("Town Hall");
        case tavrin::room::RoomType::Channel:
            return std::string("Room Channel");
    }
    return boost::none;
}

// Absent and empty count alike, so a name of "" doesn't satisfy the name-or-alias rule.
bool RoomsHasText(const boost::optional<std::string>& value) {
    return value && !value->empty();
}

// A room service's room callback to a one-room subscriber: 200 emits the room, anything else fails.
// The callback holds the room service until the answer: an Express room service drops answers once it is gone.
tavrin::room::RoomService::GetRoomInfoCallback RoomsDeliverRoomTo(
    const std::shared_ptr<observable::ISubscriber<RoomExpress::RoomPointer, tavrin::common::RequestStatus>>& subscriber,
    const std::shared_ptr<tavrin::room::RoomService>& roomService) {
    return [subscriber, roomService](const std::shared_ptr<tavrin::room::RoomService>&,
                                     const tavrin::common::RequestStatus& status,
                                     const std::shared_ptr<tavrin::room::Room>& room) {
        if (status == tavrin::common::RequestStatus::kOk && room) {
            subscriber->OnNext(room);
            subscriber->OnCompleted();
            return;
        }
        // kOk with a null room ends here too and is reported as kFailed, so a subscriber never
        // sees a success status as an error.
        subscriber->OnError(status == tavrin::common::RequestStatus::kOk ? tavrin::common::RequestStatus::kFailed
                                                                         : status);
    };
}

}  // namespace

// Answers with kOk and the room, or with a status and null. The callback is mandatory and checked
// first, because the later outcomes are reported through it.
void RoomExpress::CreateRoom(const std::shared_ptr<const tavrin::room::RoomOptions>& options,
                             const CreateRoomCallback& callback) {
    TAVRIN_CHECK(callback, "CreateRoom callback cannot be empty");
    auto envelope = CreateEnvelope(callback);
    const std::shared_ptr<Job> job = std::move(envelope.first);
    const CreateRoomCallback resultCallback = std::move(envelope.second);

    // The raw pointer serves only the check and the log line; CreateOrGetRoom casts again to get a
    // shared pointer that its chain can own.
    const auto* roomOptions = dynamic_cast<const api::room::RoomOptions*>(options.get());
    if (roomOptions == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Room options are of wrong type");
        resultCallback(RequestStatus::kBadRequest, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "CreateRoom: [" << *roomOptions << "]";
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    job->SetDisposable(CreateOrGetRoom(options)->Subscribe(observable::Subscriber<RoomPointer, RequestStatus>(
        [weakSelf, resultCallback](const RoomPointer& room) {
            if (!weakSelf.expired()) {
                resultCallback(RequestStatus::kOk, room);
            }
        },
        [] {}, [resultCallback](const RequestStatus& status) { resultCallback(status, nullptr); })));
}

// Requests a room service without id or alias, then creates the room with it. Options of the wrong
// type come back as an observable that fails with kBadRequest, so callers handle it like a failure
// later in the chain.
RoomExpress::ObservablePointer<RoomExpress::RoomPointer> RoomExpress::CreateOrGetRoom(
    const std::shared_ptr<const tavrin::room::RoomOptions>& options) {
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    const auto roomOptions = std::dynamic_pointer_cast<const api::room::RoomOptions>(options);
    if (!roomOptions) {
        TAVRIN_DEBUG_ASSERT(false, "Room options are of wrong type");
        return ExpressObservables::Throw<RoomPointer>(*observableFactory_, RequestStatus::kBadRequest);
    }
    return GetRoomService(boost::none, boost::none)
        ->FlatMapLatest<RoomPointer>(
            [weakSelf, roomOptions, factory = observableFactory_](
                const ExpressRoomServicePointer& roomService) -> ObservablePointer<RoomPointer> {
                const auto self = weakSelf.lock();
                if (!self) {
                    // The factory was captured separately, since observableFactory_ can't be
                    // reached once the object is gone.
                    return ExpressObservables::Empty<RoomPointer>(*factory);
                }
                return self->CreateOrGetRoomWithService(roomService, roomOptions);
            });
}

// Checks the options on subscription, completes the description and asks the service to create the
// room. For example, no name, alias "a1", type TownHall and no description is sent with the
// description "Town Hall". A missing type, or neither name nor alias, fails with kBadRequest
// before the service is called.
RoomExpress::ObservablePointer<RoomExpress::RoomPointer> RoomExpress::CreateOrGetRoomWithService(
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<const api::room::RoomOptions>& options) {
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<RoomPointer, RequestStatus>(
        [weakSelf, roomService,
         options](const std::shared_ptr<observable::ISubscriber<RoomPointer, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            if (weakSelf.expired()) {
                return std::make_unique<disposable::NullDisposable>();
            }
            if (!options || (!RoomsHasText(options->GetName()) && !RoomsHasText(options->GetAlias()))) {
                TAVRIN_DEBUG_ASSERT(false, "Room options need to contain non-empty room name or alias");
                subscriber->OnError(RequestStatus::kBadRequest);
                return std::make_unique<disposable::NullDisposable>();
            }
            if (!options->GetType()) {
                TAVRIN_DEBUG_ASSERT(false, "Room options need to contain room type");
                subscriber->OnError(RequestStatus::kBadRequest);
                return std::make_unique<disposable::NullDisposable>();
            }
            // Only an absent description gets the default; one that is present but empty is kept.
            boost::optional<std::string> description = options->GetDescription();
            if (!description) {
                description = RoomsDefaultDescription(*options->GetType());
            }
            if (!description) {
                // Reported as a status: this runs on the thread that delivers the room service.
                TAVRIN_DEBUG_ASSERT(false, "Unsupported room type [" << *options->GetType() << "]");
                subscriber->OnError(RequestStatus::kBadRequest);
                return std::make_unique<disposable::NullDisposable>();
            }
            // The caller's options are const and may be shared, so the description goes into a new
            // object that takes over the other fields.
            const auto createOptions = std::make_shared<const api::room::RoomOptions>(
                options->GetName(), options->GetAlias(), description, options->GetType(), options->GetOptions());
            roomService->CreateRoom(createOptions, RoomsDeliverRoomTo(subscriber, roomService));
            return std::make_unique<disposable::NullDisposable>();
        });
}

// Picks the room in a fixed order: the service's active room, then RoomOptions, then a lookup by
// id or alias. With RoomOptions and RoomId "r1" both set and no active room, the id is used to get
// the service, while the room comes from the options.
RoomExpress::ObservablePointer<RoomExpress::RoomPointer> RoomExpress::CreateOrGetRoomToPublishTo(
    const boost::optional<std::shared_ptr<const tavrin::room::RoomOptions>>& roomOptions,
    const boost::optional<std::string>& roomId, const boost::optional<std::string>& alias) {
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    return GetRoomService(roomId, alias)
        ->FlatMapLatest<RoomPointer>(
            [weakSelf, roomOptions, roomId, alias, factory = observableFactory_](
                const ExpressRoomServicePointer& roomService) -> ObservablePointer<RoomPointer> {
                const auto self = weakSelf.lock();
                if (!self) {
                    return ExpressObservables::Empty<RoomPointer>(*factory);
                }
                // An active room ends the search before the room options are looked at, so no room
                // is created or queried.
                if (const auto activeRoom = roomService->GetInner()->GetObservableActiveRoom()->GetValue()) {
                    return ExpressObservables::Just<RoomPointer>(*factory, activeRoom);
                }
                if (roomOptions) {
                    const auto ownOptions = std::dynamic_pointer_cast<const api::room::RoomOptions>(*roomOptions);
                    if (!ownOptions) {
                        TAVRIN_LOG(self->logger_, Warn) << "Room options are of wrong type";
                        return ExpressObservables::Throw<RoomPointer>(*factory, RequestStatus::kBadRequest);
                    }
                    return self->CreateOrGetRoomWithService(roomService, ownOptions);
                }
                if (roomId || alias) {
                    return self->GetRoomInfo(roomService, roomId, alias);
                }
                // Reached when neither options, id nor alias is given and no room is active;
                // PublishToRoom refuses such requests earlier.
                return ExpressObservables::Throw<RoomPointer>(*factory, RequestStatus::kBadRequest);
            });
}

// Asks the service for an existing room once the observable is subscribed to. Nothing is emitted
// if RoomExpress is gone by then.
RoomExpress::ObservablePointer<RoomExpress::RoomPointer> RoomExpress::GetRoomInfo(
    const std::shared_ptr<tavrin::room::RoomService>& roomService, const boost::optional<std::string>& roomId,
    const boost::optional<std::string>& alias) {
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<RoomPointer, RequestStatus>(
        [weakSelf, roomService, roomId,
         alias](const std::shared_ptr<observable::ISubscriber<RoomPointer, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            if (!weakSelf.expired()) {
                // The service is given plain strings, so a missing id or alias is passed as an
                // empty one.
                roomService->GetRoomInfo(roomId.value_or(""), alias.value_or(""),
                                         RoomsDeliverRoomTo(subscriber, roomService));
            }
            return std::make_unique<disposable::NullDisposable>();
        });
}

// Turns JoinRoom into an observable of the room service that joined, so the publishing chains can
// wait for it. A failed join surfaces as an error with the status JoinRoom gave.
RoomExpress::ObservablePointer<std::shared_ptr<tavrin::room::RoomService>> RoomExpress::JoinRoomForPublishing(
    const RoomPointer& room) {
    using RoomServicePointer = std::shared_ptr<tavrin::room::RoomService>;
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    return observableFactory_->CreateObservable<RoomServicePointer, RequestStatus>(
        [weakSelf, room](const std::shared_ptr<observable::ISubscriber<RoomServicePointer, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            if (!self) {
                return std::make_unique<disposable::NullDisposable>();
            }
            JoinRoomOptionsBuilder builder;
            builder.WithRoomId(room->GetRoomId());
            // The join goes by room id alone, and the empty MembersChangedCallback means that this
            // path handles no member updates.
            self->JoinRoom(
                builder.BuildJoinRoomOptions(),
                [subscriber](const RequestStatus& status, const RoomServicePointer& roomService) {
                    if (status == RequestStatus::kOk) {
                        subscriber->OnNext(roomService);
                        subscriber->OnCompleted();
                    } else {
                        subscriber->OnError(status);
                    }
                },
                MembersChangedCallback());
            // The join isn't tied to this disposable, so disposing of it doesn't cancel a join
            // under way.
            return std::make_unique<disposable::NullDisposable>();
        });
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
