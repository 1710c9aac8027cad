/*
 * Assembles the room service of one joined channel from two sources: the arguments, which belong
 * to that channel, and the collaborators that the factory holds for all the services it makes. The
 * stream registries are the exception, as they are built afresh on each call. Everything goes into
 * one Collaborators value, which Create consumes.
 */
#include "Api/Express/ExpressChannelRoomServiceFactory.h"

#include "Api/Express/ExpressChannelRoomService.h"
#include "Api/Express/IdentifierRegistry.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

std::shared_ptr<tavrin::room::RoomService> ExpressChannelRoomServiceFactory::CreateRoomService(
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<IStreamSelector>& streamSelector,
    const tavrin::express::ChannelExpress::SubscriberCallback& subscriberCallback,
    const std::shared_ptr<const JoinChannelOptions>& joinChannelOptions,
    const std::shared_ptr<const tavrin::express::ChannelExpress>& channelExpress,
    const std::shared_ptr<const api::protocol::IProtocol>& protocol,
    const std::shared_ptr<logging::Logger>& logger) const {
    // Each call of the lambda makes a separate registry, so the three below share no entries: an
    // id put into the failed one does not appear in the ended or pre-empted one.
    const auto registry = [this] {
        return std::make_shared<IdentifierRegistry>(timeProvider_, disposableFactory_, eventHandlerFactory_,
                                                    observableFactory_, timerFactory_);
    };
    // Filled by name because several fields have similar types. A field added to the struct but
    // not set here still compiles and reaches the service as an empty pointer.
    ExpressChannelRoomService::Collaborators collaborators;
    collaborators.roomService = roomService;
    collaborators.streamSelector = streamSelector;
    collaborators.endedStreams = registry();
    collaborators.failedStreams = registry();
    collaborators.preemptedStreams = registry();
    collaborators.subscriberCallback = subscriberCallback;
    collaborators.joinChannelOptions = joinChannelOptions;
    collaborators.channelExpress = channelExpress;
    collaborators.disposableFactory = disposableFactory_;
    collaborators.observableFactory = observableFactory_;
    collaborators.sdkToCommonObservableAdapterFactory = adapterFactory_;
    collaborators.roomModelExtensionsFactory = roomModelExtensionsFactory_;
    collaborators.dispatcherFactory = dispatcherFactory_;
    collaborators.appPermissions = appPermissions_;
    collaborators.applicationStatusChangeNotifier = applicationStatusChangeNotifier_;
    collaborators.protocol = protocol;
    collaborators.timerFactory = timerFactory_;
    collaborators.logger = logger;
    // Create also starts the first loop, so all fields must be set before this line.
    return ExpressChannelRoomService::Create(std::move(collaborators));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
