#pragma once

#include "Sdk/Express/ChannelExpress.h"
#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinRoomExpressWrapper.h"

#include <functional>
#include <memory>

namespace tavrin {
namespace facade {

class TavrinChannelOptions;
class TavrinJoinChannelOptions;
class TavrinKovraExpressWrapper;
class TavrinPublishToChannelOptions;

// Viewing and publishing channels. The join and create completions run on the Channel Express object's
// callback thread, the subscriber and publish functions as the layers below deliver them (the subscriber
// function once per subscription to the channel's stream), and a reply to a missing argument at once on
// the caller's thread.
class TavrinChannelExpressWrapper {
public:
    using JoinChannelCallback = TavrinRoomExpressWrapper::JoinRoomCallback;
    using SubscriberCallback = TavrinRoomExpressWrapper::SubscribeCallback;
    using CreateChannelCallback = TavrinRoomExpressWrapper::CreateRoomCallback;
    using PublishCallback = TavrinRoomExpressWrapper::PublishCallback;
    using PublishWithPreviewCallback = TavrinRoomExpressWrapper::PublishWithPreviewCallback;
    using PublishWithRoomServiceCallback = TavrinRoomExpressWrapper::PublishWithRoomServiceCallback;
    using PublishWithRoomServiceAndPreviewCallback = TavrinRoomExpressWrapper::PublishWithRoomServiceAndPreviewCallback;

    // Throws TavrinException for an empty pointer.
    explicit TavrinChannelExpressWrapper(const std::shared_ptr<express::ChannelExpress>& channelExpress);

    // An empty join function throws the invalid-argument exception; an empty subscriber function or absent
    // options are answered through the join function with 400.
    void joinChannel(const std::shared_ptr<TavrinJoinChannelOptions>& options,
                     const JoinChannelCallback& joinChannelCallback, const SubscriberCallback& subscriberCallback);
    void createChannel(const std::shared_ptr<TavrinChannelOptions>& options,
                       const CreateChannelCallback& createChannelCallback);
    // An empty function throws the invalid-argument exception; absent options are answered with 400.
    void publishToChannel(const std::shared_ptr<TavrinPublishToChannelOptions>& options,
                          const PublishCallback& publisherCallback);
    void publishToChannelWithPreview(const std::shared_ptr<TavrinPublishToChannelOptions>& options,
                                     const PublishWithPreviewCallback& publisherCallback);
    // publishToChannel:withCallback:
    void publishToChannelWithCallback(const std::shared_ptr<TavrinPublishToChannelOptions>& options,
                                      const PublishWithRoomServiceCallback& publisherCallback);
    // publishToChannel:withPreviewCallback:
    void publishToChannelWithPreviewCallback(const std::shared_ptr<TavrinPublishToChannelOptions>& options,
                                             const PublishWithRoomServiceAndPreviewCallback& publisherCallback);
    // New wrappers on every call.
    std::shared_ptr<TavrinKovraExpressWrapper> kovraExpress() const;
    std::shared_ptr<TavrinRoomExpressWrapper> roomExpress() const;

    const std::shared_ptr<express::ChannelExpress>* channelExpress() const { return &wrappedChannelExpress_; }

private:
    const std::shared_ptr<express::ChannelExpress> wrappedChannelExpress_;
};

}  // namespace facade
}  // namespace tavrin
