#pragma once

#include <memory>
#include <utility>

namespace tavrin {
namespace observable {
class ObservableFactory;
}  // namespace observable

namespace sdk {
namespace api {
namespace common {
class SdkToCommonObservableAdapterFactory;
}  // namespace common

namespace express {

class RoomModelExtensionsFactory;

// What the stream-selection queries over Express members are answered with. Must be owned by a shared
// pointer: the observables it makes refer back to it.
class StreamSelectorUtilities : public std::enable_shared_from_this<StreamSelectorUtilities> {
public:
    StreamSelectorUtilities(std::shared_ptr<const observable::ObservableFactory> observableFactory,
                            std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory,
                            std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory)
        : observableFactory_(std::move(observableFactory)),
          roomModelExtensionsFactory_(std::move(roomModelExtensionsFactory)),
          adapterFactory_(std::move(adapterFactory)) {}

    const std::shared_ptr<const observable::ObservableFactory>& GetObservableFactory() const {
        return observableFactory_;
    }
    const std::shared_ptr<const RoomModelExtensionsFactory>& GetRoomModelExtensionsFactory() const {
        return roomModelExtensionsFactory_;
    }
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory>& GetAdapterFactory() const {
        return adapterFactory_;
    }

private:
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
