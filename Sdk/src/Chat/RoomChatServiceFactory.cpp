#include "Sdk/Chat/RoomChatServiceFactory.h"

#include "Api/Chat/RoomChatService.h"
#include "Api/Room/RoomService.h"
#include "Api/SdkContextProvider.h"

#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomService.h"

#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ThreadsafeDispatcherWithDelay.h"

#include <boost/none.hpp>

#include <unordered_set>

namespace tavrin {
namespace chat {
namespace {

constexpr size_t kDispatcherCapacity = 512;
constexpr const char* kDispatcherNamePrefix = "RoomChatService:";
constexpr const char* kNotInRoom = "<not in room>";

}  // namespace

std::shared_ptr<RoomChatService> RoomChatServiceFactory::CreateRoomChatService(
    const std::shared_ptr<tavrin::room::RoomService>& roomService, unsigned long batchSize,
    const std::vector<std::string>& mimeTypes) {
    const auto inner = std::dynamic_pointer_cast<sdk::api::room::RoomService>(
        sdk::api::TransparentDecoratorHelper::Unwrap(roomService));
    TAVRIN_CHECK(inner != nullptr, "RoomService instance passed in is not of expected type RoomService");

    const std::shared_ptr<sdk::api::SdkContext> context =
        sdk::api::SdkContextProvider::instance_->GetOrCreateContext(sdk::api::SdkContext::Options::kDefault, nullptr);

    // Named once, after the room active now; later room changes keep the name.
    const std::shared_ptr<tavrin::room::Room> activeRoom = roomService->GetObservableActiveRoom()->GetValue();
    const std::string name = kDispatcherNamePrefix + (activeRoom ? activeRoom->GetRoomId() : std::string(kNotInRoom));

    const auto& dispatcherFactory = context->GetDispatcherFactory();
    const auto dispatcher = dispatcherFactory->EnsureThreadSafety(dispatcherFactory->CreateDispatcherWithDelay(
        dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            kDispatcherCapacity, name, threading::ProducerConsumerOverflowPolicy::Fail, false),
        context->GetTimerFactory()));

    const auto logger = std::make_shared<logging::Logger>("", boost::none, false);
    const std::unordered_set<std::string> mimeTypeSet(mimeTypes.begin(), mimeTypes.end());

    return sdk::api::chat::RoomChatService::CreateRoomChatService(
        batchSize, roomService, inner->GetRoomReJoinedEventHandler(), inner->GetProtocol(), dispatcher,
        context->GetObservablePropertyFactory(), context->GetObservableFactory(),
        context->GetBackoffDelayCalculatorFactory(), context->GetTimerFactory(), logger, mimeTypeSet);
}

}  // namespace chat
}  // namespace tavrin
