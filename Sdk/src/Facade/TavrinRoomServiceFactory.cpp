/*
 * Entry point that asks the core's factory for a room service or an options builder and returns
 * each result inside a new facade wrapper. It keeps no state between calls, so every call makes a
 * separate wrapper.
 */
#include "Sdk/Facade/TavrinRoomServiceFactory.h"

#include "Sdk/Facade/TavrinKovraWrapper.h"
#include "Sdk/Facade/TavrinRoomServiceWrapper.h"
#include "Sdk/Room/RoomServiceFactory.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinChannelOptionsBuilderWrapper.h"
#include "Facade/TavrinRoomOptionsBuilderWrapper.h"

namespace tavrin {
namespace facade {

std::shared_ptr<TavrinRoomServiceWrapper> TavrinRoomServiceFactory::createRoomService(
    const std::shared_ptr<TavrinKovraWrapper>& kovra) {
    // This must come before the return statement, which dereferences kovra, and it counts on
    // RefuseNull not coming back.
    if (!kovra) {
        FacadeDelivery::RefuseNull("TavrinRoomServiceFactory::createRoomService:", "kovra");
    }
    return std::make_shared<TavrinRoomServiceWrapper>(room::RoomServiceFactory::CreateRoomService(*kovra->kovra()));
}

std::shared_ptr<TavrinRoomOptionsBuilder> TavrinRoomServiceFactory::createRoomOptionsBuilder() {
    // The wrapper has to be owned by a shared_ptr from the start, since its setters call
    // shared_from_this().
    return std::make_shared<TavrinRoomOptionsBuilderWrapper>(room::RoomServiceFactory::CreateRoomOptionsBuilder());
}

std::shared_ptr<TavrinChannelOptionsBuilder> TavrinRoomServiceFactory::createChannelOptionsBuilder() {
    return std::make_shared<TavrinChannelOptionsBuilderWrapper>(
        room::RoomServiceFactory::CreateChannelOptionsBuilder());
}

}  // namespace facade
}  // namespace tavrin
