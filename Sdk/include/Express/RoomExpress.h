#pragma once

#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Express/JoinRoomOptions.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/PublishToRoomOptions.h"
#include "Sdk/Express/SubscribeToMemberStreamOptions.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomOptions.h"
#include "Sdk/Room/RoomService.h"
#include "Sdk/Room/Stream.h"

#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace express {

// Joins, creates and publishes into rooms, and subscribes to members' streams, one call each, over a session
// Express object. Made by RoomExpressFactory.
//
// JoinRoom, CreateRoom and PublishToRoom answer exactly once on the object's callback thread
// ("RoomExpress-CallbackDispatcher-consumer"), with 504 "timeout" and empty values when nothing has arrived
// within 18 seconds; wrong options answer 400 "bad-request" the same way. The members callback of JoinRoom
// runs on the thread that changes the room's member list, first with the list of the moment of the join.
// SubscribeToMemberStream answers 400 on the calling thread for wrong options; the session Express object
// delivers every other outcome. A publication restarted after the room was re-joined is reported again to the
// PublishToRoom callback, by the room publisher.
class RoomExpress {
public:
    using JoinRoomCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<room::RoomService>&)>;
    using MembersChangedCallback = std::function<void(const std::vector<std::shared_ptr<room::Member>>&)>;
    using CreateRoomCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<const room::Room>&)>;
    using SubscribeToMemberStreamCallback = KovraExpress::SubscribeCallback;
    // Without the room service.
    using ShortPublishCallback = KovraExpress::PublishCallback;
    using PublishCallback = std::function<void(const common::RequestStatus&, const std::shared_ptr<room::RoomService>&,
                                               const std::shared_ptr<ExpressPublisher>&)>;
    // Without the room service; the renderer is the local preview.
    using ShortPublishWithPreviewCallback = KovraExpress::PublishWithPreviewCallback;
    using PublishWithPreviewCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<room::RoomService>&,
                           const std::shared_ptr<ExpressPublisher>&, const std::shared_ptr<kovra::Renderer>&)>;

    virtual ~RoomExpress() = default;

    virtual const std::shared_ptr<KovraExpress>& GetKovraExpress() const = 0;
    // By room id or alias; on success the room service through which the room is used (and left). The
    // members callback may be empty.
    virtual void JoinRoom(const std::shared_ptr<const JoinRoomOptions>& options, const JoinRoomCallback& joinCallback,
                          const MembersChangedCallback& membersChangedCallback) = 0;
    // Creates the room, or gets it when the backend already has it.
    virtual void CreateRoom(const std::shared_ptr<const room::RoomOptions>& options,
                            const CreateRoomCallback& callback) = 0;
    // Setups that fail with "not-ready" are retried after 1 s and 4 s before the options' setup-failed
    // callback hears of them.
    virtual void SubscribeToMemberStream(const std::shared_ptr<const room::Stream>& stream,
                                         const std::shared_ptr<const SubscribeToMemberStreamOptions>& options,
                                         const SubscribeToMemberStreamCallback& callback) = 0;
    virtual void PublishToRoom(const std::shared_ptr<const PublishToRoomOptions>& options,
                               const ShortPublishCallback& callback) = 0;
    virtual void PublishToRoom(const std::shared_ptr<const PublishToRoomOptions>& options,
                               const PublishCallback& callback) = 0;
    virtual void PublishToRoom(const std::shared_ptr<const PublishToRoomOptions>& options,
                               const ShortPublishWithPreviewCallback& callback) = 0;
    virtual void PublishToRoom(const std::shared_ptr<const PublishToRoomOptions>& options,
                               const PublishWithPreviewCallback& callback) = 0;
};

}  // namespace express
}  // namespace tavrin
