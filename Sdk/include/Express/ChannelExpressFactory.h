#pragma once

#include "Sdk/Express/ChannelExpress.h"
#include "Sdk/Express/ChannelExpressOptions.h"
#include "Sdk/Express/ChannelExpressOptionsBuilder.h"
#include "Sdk/Express/JoinChannelOptionsBuilder.h"
#include "Sdk/Express/PublishToChannelOptionsBuilder.h"
#include "Sdk/Express/RoomExpress.h"

#include <memory>

namespace tavrin {
namespace express {

// Makes Channel Express objects and hands out new, empty builders of the options of their calls.
class ChannelExpressFactory {
public:
    // On a new Room Express object made from the options' Room Express options. Throws TavrinException for
    // options that are not the SDK's own, and for whatever the Room Express factory refuses.
    static std::shared_ptr<ChannelExpress> CreateChannelExpress(
        const std::shared_ptr<const ChannelExpressOptions>& options);
    // On the given Room Express object; the options are not read. Throws TavrinException when the Room Express
    // object is not the SDK's own.
    static std::shared_ptr<ChannelExpress> CreateChannelExpress(
        const std::shared_ptr<const ChannelExpressOptions>& options, const std::shared_ptr<RoomExpress>& roomExpress);
    static std::shared_ptr<ChannelExpressOptionsBuilder> CreateChannelExpressOptionsBuilder();
    static std::shared_ptr<JoinChannelOptionsBuilder> CreateJoinChannelOptionsBuilder();
    static std::shared_ptr<PublishToChannelOptionsBuilder> CreatePublishToChannelOptionsBuilder();
};

}  // namespace express
}  // namespace tavrin
