#pragma once

#include "Sdk/Express/JoinRoomOptionsBuilder.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/PublishToRoomOptionsBuilder.h"
#include "Sdk/Express/RoomExpress.h"
#include "Sdk/Express/RoomExpressOptions.h"
#include "Sdk/Express/RoomExpressOptionsBuilder.h"
#include "Sdk/Express/SubscribeToMemberStreamOptionsBuilder.h"

#include <memory>

namespace tavrin {
namespace express {

// Makes Room Express objects and hands out new, empty builders of the options of their calls.
class RoomExpressFactory {
public:
    // On a new session Express object made from the options' session Express options. Throws
    // TavrinException for options that are not the SDK's own, and when the SDK context has no admin client.
    static std::shared_ptr<RoomExpress> CreateRoomExpress(const std::shared_ptr<const RoomExpressOptions>& options);
    // On the given session Express object; the options are not read. Throws TavrinException when the SDK
    // context has no admin client, or the session Express object is not the SDK's own.
    static std::shared_ptr<RoomExpress> CreateRoomExpress(const std::shared_ptr<const RoomExpressOptions>& options,
                                                          const std::shared_ptr<KovraExpress>& kovraExpress);
    static std::shared_ptr<RoomExpressOptionsBuilder> CreateRoomExpressOptionsBuilder();
    static std::shared_ptr<JoinRoomOptionsBuilder> CreateJoinRoomOptionsBuilder();
    static std::shared_ptr<PublishToRoomOptionsBuilder> CreatePublishToRoomOptionsBuilder();
    static std::shared_ptr<SubscribeToMemberStreamOptionsBuilder> CreateSubscribeToMemberStreamOptionsBuilder();
};

}  // namespace express
}  // namespace tavrin
