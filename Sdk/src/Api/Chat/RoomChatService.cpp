#include "Api/Chat/RoomChatService.h"

#include "Common/Observable/ObservableFactory.h"

#include <functional>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace chat {

std::shared_ptr<RoomChatService> RoomChatService::CreateRoomChatService(
    unsigned long batchSize, const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<event::EventHandler<>>& roomRejoinedEvent,
    const std::shared_ptr<api::protocol::IProtocol>& protocol,
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& dispatcher,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
    const std::unordered_set<std::string>& mimeTypes) {
    auto service = std::make_shared<RoomChatService>(batchSize, roomService, roomRejoinedEvent, protocol, dispatcher,
                                                     observablePropertyFactory, observableFactory,
                                                     backoffDelayCalculatorFactory, timerFactory, logger, mimeTypes);
    service->Initialize();
    return service;
}

RoomChatService::RoomChatService(
    unsigned long batchSize, const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<event::EventHandler<>>& roomRejoinedEvent,
    const std::shared_ptr<api::protocol::IProtocol>& protocol,
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& dispatcher,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
    const std::unordered_set<std::string>& mimeTypes)
    : batchSize_(batchSize),
      roomService_(roomService),
      roomRejoinedEvent_(roomRejoinedEvent),
      protocol_(protocol),
      dispatcher_(dispatcher),
      observablePropertyFactory_(observablePropertyFactory),
      observableFactory_(observableFactory),
      backoffDelayCalculatorFactory_(backoffDelayCalculatorFactory),
      timerFactory_(timerFactory),
      logger_(logger),
      mimeTypes_(mimeTypes),
      newChatMessageSubject_(
          observableFactory_
              ->CreateSubject<std::shared_ptr<tavrin::chat::ChatMessage>, tavrin::common::RequestStatus>()),
      lastChatMessage_(std::make_shared<LastChatMessageProperty>(
          [subject = newChatMessageSubject_]() -> std::shared_ptr<LastChatMessageProperty::InternalObservable> {
              return subject;
          })) {}

void RoomChatService::Initialize() {
    const std::weak_ptr<RoomChatService> weakSelf = shared_from_this();
    roomConversationEventRegistration_ = protocol_->RegisterRoomConversationEventHandler(
        api::protocol::IProtocol::RoomConversationEventHandler::CreateEventListener(
            &RoomChatService::OnRoomConversationEvent, weakSelf, std::placeholders::_1, std::placeholders::_2));
    roomRejoinedEventRegistration_ = roomRejoinedEvent_->AddListener(
        event::EventHandler<>::CreateEventListener(&RoomChatService::OnRoomRejoined, weakSelf),
        "RoomChatService::OnRoomRejoined");
}

std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::chat::ChatMessage>>>
RoomChatService::GetObservableLastChatMessage() const {
    return lastChatMessage_;
}

void RoomChatService::OnRoomConversationEvent(const api::protocol::IProtocol&,
                                              const api::room::RoomConversationEventData&) {}

void RoomChatService::OnRoomRejoined() {}

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
