#include "Sdk/Facade/TavrinRoomExpressFactory.h"

#include "Sdk/Express/RoomExpressFactory.h"
#include "Sdk/Facade/TavrinKovraExpressWrapper.h"
#include "Sdk/Facade/TavrinRoomExpressWrapper.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinJoinRoomOptionsBuilderWrapper.h"
#include "Facade/TavrinPublishToRoomOptionsBuilderWrapper.h"
#include "Facade/TavrinRoomExpressOptionsBuilderWrapper.h"
#include "Facade/TavrinRoomExpressOptionsWrapper.h"
#include "Facade/TavrinSubscribeToMemberStreamOptionsBuilderWrapper.h"

namespace tavrin {
namespace facade {

namespace {

constexpr const char* kRoomExpressFactoryCreate = "TavrinRoomExpressFactory::createRoomExpress:";

}  // namespace

std::shared_ptr<TavrinRoomExpressWrapper> TavrinRoomExpressFactory::createRoomExpress(
    const std::shared_ptr<TavrinRoomExpressOptions>& options) {
    const auto* ownOptions = FacadeDelivery::Own<TavrinRoomExpressOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::RefuseNull(kRoomExpressFactoryCreate, "options");
    }
    return std::make_shared<TavrinRoomExpressWrapper>(
        express::RoomExpressFactory::CreateRoomExpress(ownOptions->roomExpressOptions()));
}

std::shared_ptr<TavrinRoomExpressWrapper> TavrinRoomExpressFactory::createRoomExpress(
    const std::shared_ptr<TavrinRoomExpressOptions>& options,
    const std::shared_ptr<TavrinKovraExpressWrapper>& kovraExpress) {
    const auto* ownOptions = FacadeDelivery::Own<TavrinRoomExpressOptionsWrapper>(options);
    if (!ownOptions) {
        FacadeDelivery::RefuseNull(kRoomExpressFactoryCreate, "options");
    }
    if (!kovraExpress) {
        FacadeDelivery::RefuseNull(kRoomExpressFactoryCreate, "kovraExpress");
    }
    return std::make_shared<TavrinRoomExpressWrapper>(express::RoomExpressFactory::CreateRoomExpress(
        ownOptions->roomExpressOptions(), *kovraExpress->kovraExpress()));
}

std::shared_ptr<TavrinRoomExpressOptionsBuilder> TavrinRoomExpressFactory::createRoomExpressOptionsBuilder() {
    return std::make_shared<TavrinRoomExpressOptionsBuilderWrapper>(
        express::RoomExpressFactory::CreateRoomExpressOptionsBuilder());
}

std::shared_ptr<TavrinJoinRoomOptionsBuilder> TavrinRoomExpressFactory::createJoinRoomOptionsBuilder() {
    return std::make_shared<TavrinJoinRoomOptionsBuilderWrapper>(
        express::RoomExpressFactory::CreateJoinRoomOptionsBuilder());
}

std::shared_ptr<TavrinPublishToRoomOptionsBuilder> TavrinRoomExpressFactory::createPublishToRoomOptionsBuilder() {
    return std::make_shared<TavrinPublishToRoomOptionsBuilderWrapper>(
        express::RoomExpressFactory::CreatePublishToRoomOptionsBuilder());
}

std::shared_ptr<TavrinSubscribeToMemberStreamOptionsBuilder>
TavrinRoomExpressFactory::createSubscribeToMemberStreamOptionsBuilder() {
    return std::make_shared<TavrinSubscribeToMemberStreamOptionsBuilderWrapper>(
        express::RoomExpressFactory::CreateSubscribeToMemberStreamOptionsBuilder());
}

}  // namespace facade
}  // namespace tavrin
