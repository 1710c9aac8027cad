#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace room {
class Member;
class Room;
}  // namespace room
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable

namespace sdk {
namespace api {
namespace common {
class SdkToCommonObservableAdapterFactory;
}  // namespace common

namespace express {

class IRoomMember;
class IRoomMemberMonitor;

// What the Express layer's room members and member monitors are made from. Must be owned by a shared pointer:
// the members it makes refer back to it.
class RoomModelExtensionsFactory : public std::enable_shared_from_this<RoomModelExtensionsFactory> {
public:
    RoomModelExtensionsFactory(std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                               std::shared_ptr<const observable::ObservableFactory> observableFactory,
                               std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory,
                               std::shared_ptr<logging::Logger> logger)
        : disposableFactory_(std::move(disposableFactory)),
          observableFactory_(std::move(observableFactory)),
          adapterFactory_(std::move(adapterFactory)),
          logger_(std::move(logger)) {}

    // A new Express member on every call, also for a model that has one already.
    std::shared_ptr<IRoomMember> CreateRoomMember(const std::shared_ptr<tavrin::room::Member>& member) const;
    // A new monitor with no members mapped yet.
    std::shared_ptr<IRoomMemberMonitor> CreateRoomMemberMonitor(
        const std::shared_ptr<const tavrin::room::Room>& room) const;

    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const observable::ObservableFactory>& GetObservableFactory() const {
        return observableFactory_;
    }
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& GetAdapterFactory() const {
        return adapterFactory_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
