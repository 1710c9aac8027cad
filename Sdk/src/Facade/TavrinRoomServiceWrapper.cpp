/*
 * Puts the facade's room service in front of the core's. Requests check their arguments, convert
 * texts and enums, and pass the core a closure that later wraps the answer for the caller's
 * callback. A missing callback goes to RefuseNull, as nobody could be told of the error; other bad
 * arguments of the callback methods are logged and answered through the callback at once.
 * createStream has no callback and returns its result directly. The only state is the core service
 * pointer, set at construction.
 */
#include "Sdk/Facade/TavrinRoomServiceWrapper.h"

#include "Sdk/Facade/TavrinMemberWrapper.h"
#include "Sdk/Facade/TavrinObservableRoomWrapper.h"
#include "Sdk/Facade/TavrinRoomWrapper.h"
#include "Sdk/Facade/TavrinStreamTypeConverter.h"
#include "Sdk/Facade/TavrinStreamWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"
#include "Sdk/Facade/TavrinTrackStateConverter.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"
#include "Facade/TavrinRoomOptionsWrapper.h"

namespace tavrin {
namespace facade {

namespace {

// These names serve both the argument errors and the later deliveries. The closures keep only the
// pointer, which stays valid because string literals live as long as the program.
constexpr const char* kRoomServiceWrapperGetRoomInfo = "TavrinRoomServiceWrapper::getRoomInfo:";
constexpr const char* kRoomServiceWrapperCreateRoom = "TavrinRoomServiceWrapper::createRoom:";
constexpr const char* kRoomServiceWrapperJoinRoom = "TavrinRoomServiceWrapper::joinRoom:";
constexpr const char* kRoomServiceWrapperLeaveRoom = "TavrinRoomServiceWrapper::leaveRoom:";
constexpr const char* kRoomServiceWrapperDestroyRoom = "TavrinRoomServiceWrapper::destroyRoom:";
constexpr const char* kRoomServiceWrapperCreateStream = "TavrinRoomServiceWrapper::createStream:";

// Builds the core callback shared by getRoomInfo, createRoom and joinRoom, whose answers have the
// same form: service, status and room.
room::RoomService::GetRoomInfoCallback RoomServiceWrapperRoomDelivery(
    const char* where, const TavrinRoomServiceWrapper::RoomCallback& callback) {
    // callback is copied into the closure because the caller's reference may be gone when the core
    // answers.
    return [where, callback](const std::shared_ptr<room::RoomService>& roomService, const common::RequestStatus& status,
                             const std::shared_ptr<room::Room>& room) {
        // Work is split in two: the outer lambda converts the core's values, and the inner one it
        // returns only calls the callback. Deliver therefore receives conversion and user code as
        // separate steps.
        FacadeDelivery::Deliver(where, [&] {
            // The callback gets a new wrapper around the core service, not the object the request
            // was made on, so the two must not be compared by address.
            auto serviceWrapper = std::make_shared<TavrinRoomServiceWrapper>(roomService);
            const auto publicStatus = FacadeDelivery::Status(status);
            // The room may be absent, and TavrinRoomWrapper's constructor refuses an empty
            // pointer, hence WrapOrNull here and not make_shared.
            auto roomWrapper = FacadeDelivery::WrapOrNull<TavrinRoomWrapper>(room);
            // The wrappers and status are locals of the lambda that is returning, so they are
            // captured by value. callback is captured by reference to the copy in the outermost
            // closure, so this lambda must run while that closure still exists.
            return [&callback, serviceWrapper, publicStatus, roomWrapper] {
                callback(serviceWrapper, publicStatus, roomWrapper);
            };
        });
    };
}

// The counterpart for leaveRoom and destroyRoom, whose answers carry no room. The split into two
// steps and the capture rules are the same as in the room delivery.
room::RoomService::LeaveRoomCallback RoomServiceWrapperLeaveDelivery(
    const char* where, const TavrinRoomServiceWrapper::LeaveRoomCallback& callback) {
    return
        [where, callback](const std::shared_ptr<room::RoomService>& roomService, const common::RequestStatus& status) {
            FacadeDelivery::Deliver(where, [&] {
                auto serviceWrapper = std::make_shared<TavrinRoomServiceWrapper>(roomService);
                const auto publicStatus = FacadeDelivery::Status(status);
                return [&callback, serviceWrapper, publicStatus] { callback(serviceWrapper, publicStatus); };
            });
        };
}

}  // namespace

TavrinRoomServiceWrapper::TavrinRoomServiceWrapper(const std::shared_ptr<room::RoomService>& roomService)
    : wrappedRoomService_(roomService) {
    // The methods below use the pointer without testing it, which holds because this check runs at
    // construction.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedRoomService_, "roomService", Error);
}

std::shared_ptr<TavrinMemberWrapper> TavrinRoomServiceWrapper::getSelf() const {
    // A new wrapper is made on each call, so two calls give different objects even when the core
    // returns the same member.
    return std::make_shared<TavrinMemberWrapper>(wrappedRoomService_->GetSelf());
}

std::shared_ptr<TavrinObservableRoomWrapper> TavrinRoomServiceWrapper::getObservableActiveRoom() const {
    return std::make_shared<TavrinObservableRoomWrapper>(wrappedRoomService_->GetObservableActiveRoom());
}

void TavrinRoomServiceWrapper::getRoomInfo(const Text& roomId, const Text& alias, const RoomCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomServiceWrapperGetRoomInfo, "callback");
    }
    // One of the two is enough; only when both are missing is the request refused.
    if (!roomId && !alias) {
        TAVRIN_LOG(TavrinLogger::getLogger(), Error)
            << kRoomServiceWrapperGetRoomInfo << " both roomId, and alias cannot be null";
        // This runs the callback before getRoomInfo returns, so callers must not count on the
        // answer coming later. The core is not asked at all.
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    // A missing text is sent as an empty string. The test is needed because toUtf8 would turn null
    // into the text "null", which the core would take for a real id or alias.
    wrappedRoomService_->GetRoomInfo(roomId ? TavrinStringHelper::toUtf8(roomId) : std::string(),
                                     alias ? TavrinStringHelper::toUtf8(alias) : std::string(),
                                     RoomServiceWrapperRoomDelivery(kRoomServiceWrapperGetRoomInfo, callback));
}

void TavrinRoomServiceWrapper::createRoom(const std::shared_ptr<TavrinRoomOptions>& options,
                                          const RoomCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomServiceWrapperCreateRoom, "callback");
    }
    // The core's options are read through TavrinRoomOptionsWrapper, so the interface pointer is
    // first narrowed to that class. A null result is answered as a bad request.
    const auto* ownOptions = FacadeDelivery::Own<TavrinRoomOptionsWrapper>(options);
    if (!ownOptions) {
        TAVRIN_LOG(TavrinLogger::getLogger(), Error) << kRoomServiceWrapperCreateRoom << " options is null";
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    wrappedRoomService_->CreateRoom(ownOptions->roomOptions(),
                                    RoomServiceWrapperRoomDelivery(kRoomServiceWrapperCreateRoom, callback));
}

void TavrinRoomServiceWrapper::joinRoom(const Text& roomId, const Text& alias, const RoomCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomServiceWrapperJoinRoom, "callback");
    }
    // The same rule as in getRoomInfo: with roomId "r1" and no alias, the core receives "r1" and
    // an empty string.
    if (!roomId && !alias) {
        TAVRIN_LOG(TavrinLogger::getLogger(), Error)
            << kRoomServiceWrapperJoinRoom << " both roomId, and alias cannot be null";
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    wrappedRoomService_->JoinRoom(roomId ? TavrinStringHelper::toUtf8(roomId) : std::string(),
                                  alias ? TavrinStringHelper::toUtf8(alias) : std::string(),
                                  RoomServiceWrapperRoomDelivery(kRoomServiceWrapperJoinRoom, callback));
}

void TavrinRoomServiceWrapper::leaveRoom(const LeaveRoomCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomServiceWrapperLeaveRoom, "callback");
    }
    // There is no argument to check besides the callback, so every outcome after this point is
    // reported through the delivery closure.
    wrappedRoomService_->LeaveRoom(RoomServiceWrapperLeaveDelivery(kRoomServiceWrapperLeaveRoom, callback));
}

void TavrinRoomServiceWrapper::destroyRoom(const LeaveRoomCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kRoomServiceWrapperDestroyRoom, "callback");
    }
    wrappedRoomService_->DestroyRoom(RoomServiceWrapperLeaveDelivery(kRoomServiceWrapperDestroyRoom, callback));
}

std::shared_ptr<TavrinStreamWrapper> TavrinRoomServiceWrapper::createStream(const Text& streamUri,
                                                                            TavrinStreamType type,
                                                                            TavrinTrackState audioState,
                                                                            TavrinTrackState videoState) {
    // Without this check a null URI would become the text "null" in toUtf8 and be passed on as a
    // URI.
    if (!streamUri) {
        FacadeDelivery::RefuseNull(kRoomServiceWrapperCreateStream, "streamUri");
    }
    // All four arguments are converted before the core is called, so an enum value that cannot be
    // converted leaves no stream behind.
    const std::string uri = TavrinStringHelper::toUtf8(streamUri);
    const room::StreamType coreType = TavrinStreamTypeConverter::fromObjCEnum(type);
    const room::TrackState coreAudioState = TavrinTrackStateConverter::fromObjCEnum(audioState);
    const room::TrackState coreVideoState = TavrinTrackStateConverter::fromObjCEnum(videoState);
    return std::make_shared<TavrinStreamWrapper>(
        wrappedRoomService_->CreateStream(uri, coreType, coreAudioState, coreVideoState));
}

// Gives the service to pass to a callback that is called directly, when the core has not supplied
// one.
TavrinRoomServiceWrapper::Self TavrinRoomServiceWrapper::Itself() {
    // lock() on weak_from_this() yields an empty pointer when no shared_ptr owns this object,
    // where shared_from_this() would throw.
    if (auto self = weak_from_this().lock()) {
        return self;
    }
    // With no owner to share, a second wrapper around the same core service is passed, so the
    // callback still gets a service it can use.
    return std::make_shared<TavrinRoomServiceWrapper>(wrappedRoomService_);
}

}  // namespace facade
}  // namespace tavrin
