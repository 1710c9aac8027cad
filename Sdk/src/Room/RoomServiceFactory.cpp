/*
 * Builds a room service on top of an initialised Kovra session, and makes the option builders for
 * rooms and channels. The service is put together from the shared SDK context: its registry gives
 * the session's protocol, its factories give timers, time and dispatchers, and the context itself
 * is handed on to the service.
 */
#include "Sdk/Room/RoomServiceFactory.h"

#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/Room/ChannelOptionsBuilder.h"
#include "Api/Room/RoomOptionsBuilder.h"
#include "Api/Room/RoomParticipantInfoObservableFactory.h"
#include "Api/Room/RoomService.h"
#include "Api/SdkContextProvider.h"

#include "Sdk/Kovra/Kovra.h"

#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Peer/CommonObjectFactory.h"

#include <boost/none.hpp>

namespace tavrin {
namespace room {
namespace {

// Used with the overflow policy Fail below, so change the two with each other in mind.
constexpr size_t kRoomServiceDispatcherCapacity = 10;
constexpr const char* kRoomServiceDispatcherNamePrefix = "RoomService:";

}  // namespace

std::shared_ptr<RoomService> RoomServiceFactory::CreateRoomService(const std::shared_ptr<kovra::Kovra>& session) {
    const std::shared_ptr<sdk::api::SdkContext> context =
        sdk::api::SdkContextProvider::instance_->GetOrCreateContext(sdk::api::SdkContext::Options::kDefault, nullptr);
    // The session is dereferenced here and again for its id, so it must not be null.
    const auto protocol = context->GetProtocolRegistry()->TryGetProtocol(*session);
    // Both steps are needed: the lookup may give no result, or a result that holds a null
    // protocol, and *protocol is used below.
    TAVRIN_CHECK(protocol && *protocol, "Kovra must be initialized before creating a room service");

    // The local context pointer keeps the context alive while these references are in use.
    const auto& common = context->GetCommonObjectFactory();
    const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory = context->GetDispatcherFactory();
    const auto participantInfoFactory = std::make_shared<sdk::api::room::RoomParticipantInfoObservableFactory>(
        *protocol, context->GetTimerFactory(), common->timeProvider_, common->observableFactory_,
        context->GetDisposableFactory(), dispatcherFactory, std::make_shared<logging::Logger>("", boost::none, false));

    // The session id "abc" gives the dispatcher name RoomService:abc.
    const std::string name = kRoomServiceDispatcherNamePrefix + session->GetSessionId();
    // Reads from the inside out: the producer-consumer dispatcher is wrapped for thread safety
    // first, and the result is then made waitable.
    const auto dispatcher = dispatcherFactory->CreateWaitableDispatcher(
        dispatcherFactory->EnsureThreadSafety(dispatcherFactory->CreateProducerConsumerBasedDispatcher(
            kRoomServiceDispatcherCapacity, name, threading::ProducerConsumerOverflowPolicy::Fail, false)));
    const auto logger = std::make_shared<logging::Logger>("", boost::none, false);
    return sdk::api::room::RoomService::CreateRoomService(*protocol, dispatcher, participantInfoFactory, context,
                                                          logger);
}

std::shared_ptr<RoomOptionsBuilder> RoomServiceFactory::CreateRoomOptionsBuilder() {
    return std::make_shared<sdk::api::room::RoomOptionsBuilder>();
}

std::shared_ptr<ChannelOptionsBuilder> RoomServiceFactory::CreateChannelOptionsBuilder() {
    return std::make_shared<sdk::api::room::ChannelOptionsBuilder>();
}

}  // namespace room
}  // namespace tavrin
