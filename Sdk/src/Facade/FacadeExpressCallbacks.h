#pragma once

#include "Sdk/Express/ChannelExpress.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/RoomExpress.h"
#include "Sdk/Facade/TavrinKovraExpressWrapper.h"
#include "Sdk/Facade/TavrinRoomExpressWrapper.h"

namespace tavrin {
namespace facade {

// The core callbacks of the Express objects over the application's functions: each converts the status,
// wraps every object (null for an empty pointer) and calls the function once per core call. `where`
// names the method in the log of a conversion that failed; it must outlive the callback (a literal).
class FacadeExpressCallbacks {
public:
    static express::KovraExpress::PublishCallback Publishing(const char* where,
                                                             TavrinKovraExpressWrapper::PublishCallback callback);
    static express::KovraExpress::PublishWithPreviewCallback PublishingWithPreview(
        const char* where, TavrinKovraExpressWrapper::PublishWithPreviewCallback callback);
    static express::RoomExpress::PublishCallback PublishingWithRoomService(
        const char* where, TavrinRoomExpressWrapper::PublishWithRoomServiceCallback callback);
    static express::RoomExpress::PublishWithPreviewCallback PublishingWithRoomServiceAndPreview(
        const char* where, TavrinRoomExpressWrapper::PublishWithRoomServiceAndPreviewCallback callback);
    static express::KovraExpress::SubscribeCallback Subscribing(const char* where,
                                                                TavrinKovraExpressWrapper::SubscribeCallback callback);
    static express::RoomExpress::JoinRoomCallback JoiningRoom(const char* where,
                                                              TavrinRoomExpressWrapper::JoinRoomCallback callback);
    static express::RoomExpress::CreateRoomCallback CreatingRoom(const char* where,
                                                                 TavrinRoomExpressWrapper::CreateRoomCallback callback);
};

}  // namespace facade
}  // namespace tavrin
