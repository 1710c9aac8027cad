#include "Sdk/Facade/TavrinRoomChatServiceFactory.h"

#include "Sdk/Chat/RoomChatServiceFactory.h"
#include "Sdk/Facade/TavrinRoomChatServiceWrapper.h"
#include "Sdk/Facade/TavrinRoomServiceWrapper.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include "Facade/FacadeDelivery.h"

namespace tavrin {
namespace facade {

namespace {

constexpr uint64_t kRoomChatServiceFactoryBatchSize = 100;
constexpr const char* kRoomChatServiceFactoryMimeType = "text/plain";

std::shared_ptr<TavrinRoomChatServiceWrapper> RoomChatServiceFactoryCreate(
    const std::shared_ptr<TavrinRoomServiceWrapper>& roomService, uint64_t batchSize,
    const std::vector<std::string>& mimeTypes) {
    if (!roomService) {
        FacadeDelivery::RefuseNull("TavrinRoomChatServiceFactory::createRoomChatService:", "roomService");
    }
    return std::make_shared<TavrinRoomChatServiceWrapper>(
        chat::RoomChatServiceFactory::CreateRoomChatService(roomService->wrappedRoomService(), batchSize, mimeTypes));
}

}  // namespace

std::shared_ptr<TavrinRoomChatServiceWrapper> TavrinRoomChatServiceFactory::createRoomChatService(
    const std::shared_ptr<TavrinRoomServiceWrapper>& roomService) {
    return RoomChatServiceFactoryCreate(roomService, kRoomChatServiceFactoryBatchSize,
                                        {kRoomChatServiceFactoryMimeType});
}

std::shared_ptr<TavrinRoomChatServiceWrapper> TavrinRoomChatServiceFactory::createRoomChatServiceForMimeTypes(
    const std::shared_ptr<TavrinRoomServiceWrapper>& roomService, const Texts& mimeTypes) {
    return RoomChatServiceFactoryCreate(roomService, kRoomChatServiceFactoryBatchSize,
                                        TavrinStringHelper::fromObjCArray(mimeTypes));
}

std::shared_ptr<TavrinRoomChatServiceWrapper> TavrinRoomChatServiceFactory::createRoomChatService(
    const std::shared_ptr<TavrinRoomServiceWrapper>& roomService, uint64_t batchSize) {
    return RoomChatServiceFactoryCreate(roomService, batchSize, {kRoomChatServiceFactoryMimeType});
}

std::shared_ptr<TavrinRoomChatServiceWrapper> TavrinRoomChatServiceFactory::createRoomChatService(
    const std::shared_ptr<TavrinRoomServiceWrapper>& roomService, uint64_t batchSize, const Texts& mimeTypes) {
    return RoomChatServiceFactoryCreate(roomService, batchSize, TavrinStringHelper::fromObjCArray(mimeTypes));
}

}  // namespace facade
}  // namespace tavrin
