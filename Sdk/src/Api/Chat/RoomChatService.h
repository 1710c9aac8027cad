#pragma once

#include "Api/Protocol/IProtocol.h"
#include "Api/Room/RoomConversationEventData.h"

#include "Sdk/Api/Common/ColdObservableProperty.h"
#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Chat/RoomChatService.h"
#include "Sdk/Common/RequestStatus.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandler.h"
#include "Common/Observable/ISubject.h"

#include <memory>
#include <string>
#include <unordered_set>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class BackoffDelayCalculatorFactory;
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace room {
class RoomService;
}  // namespace room
namespace threading {
class ThreadsafeDispatcherWithDelay;
}  // namespace threading

namespace sdk {
namespace api {
namespace common {
class ObservablePropertyFactory;
}  // namespace common

namespace chat {

// The chat of one room service. It listens, bound weakly, to the protocol client's room conversation events
// and to the room service's re-joined event from creation on; those registrations end with the service.
// It keeps its own subject of new chat messages for its whole life, and its last-chat-message property
// forwards what that subject emits. Conversation events and re-joins are not acted on yet.
class RoomChatService : public tavrin::chat::RoomChatService, public std::enable_shared_from_this<RoomChatService> {
public:
    using ChatMessageSubject =
        observable::ISubject<std::shared_ptr<tavrin::chat::ChatMessage>, tavrin::common::RequestStatus>;
    using LastChatMessageProperty = api::common::ColdObservableProperty<std::shared_ptr<tavrin::chat::ChatMessage>>;

    // Builds the service and registers its listeners before returning it.
    static std::shared_ptr<RoomChatService> CreateRoomChatService(
        unsigned long batchSize, const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<event::EventHandler<>>& roomRejoinedEvent,
        const std::shared_ptr<api::protocol::IProtocol>& protocol,
        const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& dispatcher,
        const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
        const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger,
        const std::unordered_set<std::string>& mimeTypes);

    RoomChatService(unsigned long batchSize, const std::shared_ptr<tavrin::room::RoomService>& roomService,
                    const std::shared_ptr<event::EventHandler<>>& roomRejoinedEvent,
                    const std::shared_ptr<api::protocol::IProtocol>& protocol,
                    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& dispatcher,
                    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
                    const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
                    const std::shared_ptr<network::ITimerFactory>& timerFactory,
                    const std::shared_ptr<logging::Logger>& logger, const std::unordered_set<std::string>& mimeTypes);
    RoomChatService(const RoomChatService&) = delete;
    RoomChatService& operator=(const RoomChatService&) = delete;

    std::shared_ptr<tavrin::common::Observable<std::shared_ptr<tavrin::chat::ChatMessage>>>
    GetObservableLastChatMessage() const override;

    unsigned long GetBatchSize() const { return batchSize_; }
    const std::shared_ptr<tavrin::room::RoomService>& GetRoomService() const { return roomService_; }
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay>& GetDispatcher() const { return dispatcher_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }
    const std::unordered_set<std::string>& GetMimeTypes() const { return mimeTypes_; }

private:
    void Initialize();
    void OnRoomConversationEvent(const api::protocol::IProtocol& protocol,
                                 const api::room::RoomConversationEventData& eventData);
    void OnRoomRejoined();

    // Passed in.
    const unsigned long batchSize_;
    const std::shared_ptr<tavrin::room::RoomService> roomService_;
    const std::shared_ptr<event::EventHandler<>> roomRejoinedEvent_;
    const std::shared_ptr<api::protocol::IProtocol> protocol_;
    const std::shared_ptr<threading::ThreadsafeDispatcherWithDelay> dispatcher_;
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::unordered_set<std::string> mimeTypes_;

    // Created here.
    const std::shared_ptr<ChatMessageSubject> newChatMessageSubject_;
    const std::shared_ptr<LastChatMessageProperty> lastChatMessage_;

    // Set by Initialize.
    std::unique_ptr<disposable::IDisposable> roomConversationEventRegistration_;
    std::unique_ptr<disposable::IDisposable> roomRejoinedEventRegistration_;
};

}  // namespace chat
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
