/*
 * Subscribes to one room member's stream, with a monitor that may retry a failed setup before the
 * caller hears of it. The member options are converted into ordinary subscribe options, extended
 * with the monitor and passed to kovraExpress_. The retry state and the caller's callbacks are
 * captured by the monitor's handlers, since these can run after the method has returned.
 */
#include "Api/Common/MaskedStreamUri.h"
#include "Api/Express/MemberStreamSetupRetry.h"
#include "Api/Express/RoomExpress.h"
#include "Api/Express/SubscribeToMemberStreamOptions.h"
#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Room/Stream.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/IDispatcherWithDelay.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

void RoomExpress::SubscribeToMemberStream(
    const std::shared_ptr<const tavrin::room::Stream>& stream,
    const std::shared_ptr<const tavrin::express::SubscribeToMemberStreamOptions>& options,
    const SubscribeToMemberStreamCallback& callback) {
    TAVRIN_CHECK(callback, "SubscribeToMemberStream callback cannot be empty");
    // Null options also give a null cast and are answered with kBadRequest.
    const auto* memberOptions = dynamic_cast<const api::express::SubscribeToMemberStreamOptions*>(options.get());
    if (memberOptions == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "Subscribe to member stream options are of wrong type");
        callback(RequestStatus::kBadRequest, nullptr, nullptr);
        return;
    }
    // The text is only for logging and assertions; the conversion below gets the stream itself,
    // null or not.
    const std::string uri = stream ? stream->GetStreamUri() : std::string();
    // The URI may carry stream tokens: they are written masked.
    TAVRIN_LOG(logger_, Debug) << "SubscribeToMemberStream: [" << api::common::MaskedStreamUri{uri} << "], ["
                               << *memberOptions << "]";
    std::shared_ptr<const tavrin::express::SubscribeOptions> converted;
    if (!memberOptions->TryConvertToSubscribeOptions(stream, &converted)) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Stream [" << api::common::MaskedStreamUri{uri} << "] is probably not a Kovra stream");
        callback(RequestStatus::kBadRequest, nullptr, nullptr);
        return;
    }

    // Created anew on each call, so subscriptions don't share their retry state.
    const auto retryState =
        std::make_shared<MemberStreamSetupRetry>(dispatcherFactory_->CreateDispatcherWithDelay(timerFactory_));
    // Copied out because memberOptions is a raw pointer that doesn't keep the options alive for
    // the handlers.
    const boost::optional<api::express::SubscribeToMemberStreamOptions::SetupFailedCallbackType> setupFailed =
        memberOptions->SetupFailedCallback;
    const boost::optional<api::express::SubscribeToMemberStreamOptions::StreamEndedCallbackType> streamEnded =
        memberOptions->StreamEndedCallback;
    const std::shared_ptr<const tavrin::express::MonitorOptions> monitorOptions =
        memberOptions->MonitorOptions ? *memberOptions->MonitorOptions : nullptr;

    const auto builder = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder(converted);
    builder->WithMonitor(
        [retryState, setupFailed](const RequestStatus& status,
                                  const std::shared_ptr<tavrin::common::OptionalAction>& action) {
            // When this returns true, the retry state has taken the failure over and the caller's
            // callback isn't called for it.
            if (retryState->TryRetry(status, action)) {
                return;
            }
            // Two tests: the optional must be set and the function in it must not be empty.
            if (setupFailed && *setupFailed) {
                (*setupFailed)(status, action);
            }
        },
        [streamEnded](const tavrin::kovra::StreamEndedReason& reason, const std::string& description,
                      const std::shared_ptr<tavrin::common::OptionalAction>& action) {
            // An ended stream goes straight to the caller; the retry state isn't consulted.
            if (streamEnded && *streamEnded) {
                (*streamEnded)(reason, description, action);
            }
        },
        monitorOptions);
    kovraExpress_->Subscribe(builder->BuildSubscribeOptions(), callback);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
