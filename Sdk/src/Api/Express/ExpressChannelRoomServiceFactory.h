/*
 * Keeps the collaborators that outlive a single channel, so that a caller who joins one passes
 * only what is particular to it. They arrive once through the constructor, stay fixed for the
 * factory's life and are shared by the services it creates. CreateRoomService combines them with
 * its arguments, while the getters lend the same objects to other code. Creating a service changes
 * none of the pointers held here.
 */
#pragma once

#include "Sdk/Express/ChannelExpress.h"
#include "Sdk/Room/RoomService.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace disposable {
// Forward declarations are enough for the types here, since the header only stores, moves and
// returns shared pointers to them. Code that calls into such an object must include its real
// header.
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {
namespace common {
class SdkToCommonObservableAdapterFactory;
}  // namespace common
namespace protocol {
class IProtocol;
}  // namespace protocol

namespace express {

// ChannelExpress is not declared this way but included, because CreateRoomService names its nested
// SubscriberCallback, and a nested type cannot be reached through a forward declaration.
class IStreamSelector;
class JoinChannelOptions;
class RoomModelExtensionsFactory;

// What the room services of Channel Express are made from.
class ExpressChannelRoomServiceFactory {
public:
    // The pointers are taken by value and moved into the fields, so a caller that passes
    // temporaries or moved pointers pays for no reference count update. The initialisers follow
    // the order of the field declarations, which is the order in which C++ runs them whatever is
    // written here; keep both lists alike when adding a collaborator.
    ExpressChannelRoomServiceFactory(
        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
        std::shared_ptr<environment::ITimeProvider> timeProvider,
        std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory,
        std::shared_ptr<const observable::ObservableFactory> observableFactory,
        std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory,
        std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory,
        std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory,
        std::shared_ptr<os::IAppPermissions> appPermissions,
        std::shared_ptr<os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier,
        std::shared_ptr<network::ITimerFactory> timerFactory)
        : disposableFactory_(std::move(disposableFactory)),
          timeProvider_(std::move(timeProvider)),
          eventHandlerFactory_(std::move(eventHandlerFactory)),
          observableFactory_(std::move(observableFactory)),
          adapterFactory_(std::move(adapterFactory)),
          roomModelExtensionsFactory_(std::move(roomModelExtensionsFactory)),
          dispatcherFactory_(std::move(dispatcherFactory)),
          appPermissions_(std::move(appPermissions)),
          applicationStatusChangeNotifier_(std::move(applicationStatusChangeNotifier)),
          timerFactory_(std::move(timerFactory)) {}

    // A new channel room service over the joined room's service, with registries of its own, initialised
    // (its first subscription loop runs). Exceptions of the creation reach the caller.
    std::shared_ptr<tavrin::room::RoomService> CreateRoomService(
        const std::shared_ptr<tavrin::room::RoomService>& roomService,
        const std::shared_ptr<IStreamSelector>& streamSelector,
        const tavrin::express::ChannelExpress::SubscriberCallback& subscriberCallback,
        const std::shared_ptr<const JoinChannelOptions>& joinChannelOptions,
        const std::shared_ptr<const tavrin::express::ChannelExpress>& channelExpress,
        const std::shared_ptr<const protocol::IProtocol>& protocol,
        const std::shared_ptr<logging::Logger>& logger) const;

    // Like the other getters, returns a reference to the field and not a new owner. The reference
    // is valid only while the factory lives; copy the pointer to keep the object longer.
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    // The getter is const but the object it gives out is not: the constness of a shared pointer
    // does not extend to what it points to.
    const std::shared_ptr<environment::ITimeProvider>& GetTimeProvider() const { return timeProvider_; }
    const std::shared_ptr<event::EventHandlerFactory>& GetEventHandlerFactory() const { return eventHandlerFactory_; }
    const std::shared_ptr<const observable::ObservableFactory>& GetObservableFactory() const {
        return observableFactory_;
    }
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& GetAdapterFactory() const {
        return adapterFactory_;
    }
    const std::shared_ptr<const RoomModelExtensionsFactory>& GetRoomModelExtensionsFactory() const {
        return roomModelExtensionsFactory_;
    }
    // Gives out the dispatcher factory as non-const, whereas the created services receive it
    // through a pointer to const.
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const { return dispatcherFactory_; }
    const std::shared_ptr<os::IAppPermissions>& GetAppPermissions() const { return appPermissions_; }
    const std::shared_ptr<os::event::IApplicationStatusChangeNotifier>& GetApplicationStatusChangeNotifier() const {
        return applicationStatusChangeNotifier_;
    }
    const std::shared_ptr<network::ITimerFactory>& GetTimerFactory() const { return timerFactory_; }

private:
    // All the fields are const pointers, so none can be redirected after construction and a
    // reference from a getter keeps naming the same object. This also rules out assigning one
    // factory to another.
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    // Used only for building the registries; the room service itself is not handed a time
    // provider. The same holds for the event handler factory below.
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory_;
    const std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<os::IAppPermissions> appPermissions_;
    const std::shared_ptr<os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    // Goes both to the three registries and to the service itself, so their timers come from one
    // factory.
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
