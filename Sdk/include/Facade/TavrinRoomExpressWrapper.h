#pragma once

#include "Sdk/Express/RoomExpress.h"
#include "Sdk/Facade/TavrinRequestStatus.h"

#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinExpressPublisherWrapper;
class TavrinExpressSubscriberWrapper;
class TavrinImmutableRoomWrapper;
class TavrinJoinRoomOptions;
class TavrinKovraExpressWrapper;
class TavrinMemberWrapper;
class TavrinPublishToRoomOptions;
class TavrinRendererWrapper;
class TavrinRoomOptions;
class TavrinRoomServiceWrapper;
class TavrinStreamWrapper;
class TavrinSubscribeToMemberStreamOptions;

// Joining or creating a room, subscribing to a member's stream and publishing into a room, each in one
// call. Completions run on the Room Express object's callback thread, the member list on the thread on
// which it changes, and a reply to a missing argument at once on the caller's thread.
class TavrinRoomExpressWrapper {
public:
    using JoinRoomCallback =
        std::function<void(TavrinRequestStatus status, const std::shared_ptr<TavrinRoomServiceWrapper>& roomService)>;
    using MembersChangedCallback =
        std::function<void(const std::vector<std::shared_ptr<TavrinMemberWrapper>>& members)>;
    using CreateRoomCallback =
        std::function<void(TavrinRequestStatus status, const std::shared_ptr<TavrinImmutableRoomWrapper>& room)>;
    using SubscribeCallback = std::function<void(TavrinRequestStatus status,
                                                 const std::shared_ptr<TavrinExpressSubscriberWrapper>& subscriber,
                                                 const std::shared_ptr<TavrinRendererWrapper>& renderer)>;
    using PublishCallback = std::function<void(TavrinRequestStatus status,
                                               const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher)>;
    using PublishWithPreviewCallback =
        std::function<void(TavrinRequestStatus status, const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher,
                           const std::shared_ptr<TavrinRendererWrapper>& preview)>;
    using PublishWithRoomServiceCallback =
        std::function<void(TavrinRequestStatus status, const std::shared_ptr<TavrinRoomServiceWrapper>& roomService,
                           const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher)>;
    using PublishWithRoomServiceAndPreviewCallback =
        std::function<void(TavrinRequestStatus status, const std::shared_ptr<TavrinRoomServiceWrapper>& roomService,
                           const std::shared_ptr<TavrinExpressPublisherWrapper>& publisher,
                           const std::shared_ptr<TavrinRendererWrapper>& preview)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinRoomExpressWrapper(const std::shared_ptr<express::RoomExpress>& roomExpress);

    // An empty completion throws the invalid-argument exception; absent options or streams are answered
    // with 400. Without a members function the member list is not followed.
    void joinRoom(const std::shared_ptr<TavrinJoinRoomOptions>& options, const JoinRoomCallback& joinRoomCallback,
                  const MembersChangedCallback& membersChangedCallback);
    void joinRoom(const std::shared_ptr<TavrinJoinRoomOptions>& options, const JoinRoomCallback& joinRoomCallback);
    void createRoom(const std::shared_ptr<TavrinRoomOptions>& options, const CreateRoomCallback& createRoomCallback);
    void subscribeToMemberStream(const std::shared_ptr<TavrinStreamWrapper>& memberStream,
                                 const std::shared_ptr<TavrinSubscribeToMemberStreamOptions>& options,
                                 const SubscribeCallback& callback);
    void publishToRoom(const std::shared_ptr<TavrinPublishToRoomOptions>& options,
                       const PublishCallback& publisherCallback);
    void publishToRoomWithPreview(const std::shared_ptr<TavrinPublishToRoomOptions>& options,
                                  const PublishWithPreviewCallback& publisherCallback);
    // publishToRoom:withCallback:
    void publishToRoomWithCallback(const std::shared_ptr<TavrinPublishToRoomOptions>& options,
                                   const PublishWithRoomServiceCallback& publisherCallback);
    // publishToRoom:withPreviewCallback:
    void publishToRoomWithPreviewCallback(const std::shared_ptr<TavrinPublishToRoomOptions>& options,
                                          const PublishWithRoomServiceAndPreviewCallback& publisherCallback);
    // A new wrapper over the session Express object on every call.
    std::shared_ptr<TavrinKovraExpressWrapper> kovraExpress() const;

    const std::shared_ptr<express::RoomExpress>* roomExpress() const { return &wrappedRoomExpress_; }

private:
    const std::shared_ptr<express::RoomExpress> wrappedRoomExpress_;
};

}  // namespace facade
}  // namespace tavrin
