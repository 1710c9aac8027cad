#include "Api/Express/RoomExpressCallbackEnvelope.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <exception>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void RoomExpressCallbackEnvelope::Dispatch(const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                           const std::shared_ptr<logging::Logger>& logger, std::function<void()> work) {
    // Kept outside the dispatched task, so that a refused task can still run here.
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    try {
        dispatcher->Dispatch([pending] { (*pending)(); }, __PRETTY_FUNCTION__);
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger, Warn) << "Dispatcher [" << *dispatcher << "] refused a callback [" << e.what()
                                 << "]; running it on the delivering thread";
        (*pending)();
    }
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
