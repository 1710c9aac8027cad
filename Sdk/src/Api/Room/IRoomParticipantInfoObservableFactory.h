#pragma once

#include "Sdk/Common/RequestStatus.h"

#include "Common/Observable/IObservable.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

class IRoomParticipantInfoObservableFactory {
public:
    using EstimatedSizeObservable = observable::IObservable<unsigned long, tavrin::common::RequestStatus>;
    using EstimatedSizeObservableCreator = std::function<std::shared_ptr<EstimatedSizeObservable>()>;

    virtual ~IRoomParticipantInfoObservableFactory() = default;

    // Each call of the creator makes an observable of the room's estimated size that polls the backend
    // while it has subscribers.
    virtual EstimatedSizeObservableCreator CreateEstimatedSizeObservableCreator(const std::string& roomId) const = 0;
};

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
