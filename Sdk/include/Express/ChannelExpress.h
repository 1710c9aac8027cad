#pragma once

#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Express/JoinChannelOptions.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/PublishToChannelOptions.h"
#include "Sdk/Express/RoomExpress.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Room/ChannelOptions.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomService.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace express {

// Creates and views channels (rooms of the channel type) over a Room Express object.
//
// JoinChannel answers its join callback once, on "ChannelExpress-CallbackDispatcher-consumer", with 200 and
// the channel's room service, or with the failing status and no service (504 after 18 seconds). The
// subscriber callback is called for every stream the channel's room service subscribes to (200), and with
// 299 "no-stream-playing" or 401 "unauthorized" when nothing plays. CreateChannel answers once on the same
// dispatcher, with 504 after 18 seconds. PublishToChannel answers as RoomExpress::PublishToRoom does, on
// "RoomExpress-CallbackDispatcher-consumer"; options that are not the SDK's own answer 400 at once, on the
// calling thread.
class ChannelExpress {
public:
    using JoinChannelCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<room::RoomService>&)>;
    using SubscriberCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<ExpressSubscriber>&,
                           const std::shared_ptr<kovra::Renderer>&)>;
    using CreateChannelCallback =
        std::function<void(const common::RequestStatus&, const std::shared_ptr<const room::Room>&)>;
    // Without the room service.
    using ShortPublishCallback = RoomExpress::ShortPublishCallback;
    using PublishCallback = RoomExpress::PublishCallback;
    // Without the room service; the renderer is the local preview.
    using ShortPublishWithPreviewCallback = RoomExpress::ShortPublishWithPreviewCallback;
    using PublishWithPreviewCallback = RoomExpress::PublishWithPreviewCallback;

    virtual ~ChannelExpress() = default;

    virtual const std::shared_ptr<RoomExpress>& GetRoomExpress() const = 0;
    virtual const std::shared_ptr<KovraExpress>& GetKovraExpress() const = 0;
    virtual void JoinChannel(const std::shared_ptr<const JoinChannelOptions>& options,
                             const JoinChannelCallback& joinCallback, const SubscriberCallback& subscriberCallback) = 0;
    virtual void CreateChannel(const std::shared_ptr<const room::ChannelOptions>& options,
                               const CreateChannelCallback& callback) = 0;
    virtual void PublishToChannel(const std::shared_ptr<const PublishToChannelOptions>& options,
                                  const ShortPublishCallback& callback) = 0;
    virtual void PublishToChannel(const std::shared_ptr<const PublishToChannelOptions>& options,
                                  const ShortPublishWithPreviewCallback& callback) = 0;
    virtual void PublishToChannel(const std::shared_ptr<const PublishToChannelOptions>& options,
                                  const PublishCallback& callback) = 0;
    virtual void PublishToChannel(const std::shared_ptr<const PublishToChannelOptions>& options,
                                  const PublishWithPreviewCallback& callback) = 0;
};

}  // namespace express
}  // namespace tavrin
