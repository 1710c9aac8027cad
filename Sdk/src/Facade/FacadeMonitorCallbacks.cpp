/*
 * Turns the application's monitor functions into callbacks with the core's signatures, and public
 * monitor options into core ones. Each callback works in two steps inside FacadeDelivery::Deliver:
 * a first lambda converts the core arguments, then hands back a second lambda that passes the
 * results to the application. The options take no such detour and are read straight from their
 * wrapper.
 */
#include "Facade/FacadeMonitorCallbacks.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinMonitorOptionsWrapper.h"
#include "Sdk/Facade/TavrinStreamEndedReasonConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

#include <utility>

namespace tavrin {
namespace facade {

FacadeMonitorCallbacks::SetupFailed FacadeMonitorCallbacks::SetupFailedOf(
    const char* where, const TavrinMonitorSetupFailedCallback& callback) {
    if (!callback) {
        return {};
    }
    return
        [where, callback](const common::RequestStatus& status, const std::shared_ptr<common::OptionalAction>& action) {
            FacadeDelivery::Deliver(where, [&] {
                const auto publicStatus = FacadeDelivery::Status(status);
                auto actionWrapper = FacadeDelivery::WrapOrNull<TavrinOptionalActionWrapper>(action);
                // The results are captured by value because the converting lambda's locals end
                // when it returns. The callback is captured by reference to the copy in the outer
                // closure, so this lambda must run while that closure is alive.
                return [&callback, publicStatus, actionWrapper] { callback(publicStatus, actionWrapper); };
            });
        };
}

FacadeMonitorCallbacks::StreamEnded FacadeMonitorCallbacks::StreamEndedOf(
    const char* where, const TavrinMonitorStreamEndedCallback& callback) {
    if (!callback) {
        return {};
    }
    return [where, callback](const tavrin::kovra::StreamEndedReason& reason, const std::string& description,
                             const std::shared_ptr<common::OptionalAction>& action) {
        FacadeDelivery::Deliver(where, [&] {
            const auto publicReason = TavrinStreamEndedReasonConverter::fromCppEnum(reason);
            auto publicDescription = TavrinStringHelper::fromUtf8(description);
            auto actionWrapper = FacadeDelivery::WrapOrNull<TavrinOptionalActionWrapper>(action);
            // The description is moved into the closure, as the local is not needed again.
            return [&callback, publicReason, publicDescription = std::move(publicDescription), actionWrapper] {
                callback(publicReason, publicDescription, actionWrapper);
            };
        });
    };
}

std::shared_ptr<const express::MonitorOptions> FacadeMonitorCallbacks::OptionsOf(
    const std::shared_ptr<TavrinMonitorOptions>& monitorOptions) {
    // The raw pointer is borrowed from monitorOptions and is used only within this call.
    const auto* own = FacadeDelivery::Own<TavrinMonitorOptionsWrapper>(monitorOptions);
    return own != nullptr ? own->monitorOptions() : nullptr;
}

}  // namespace facade
}  // namespace tavrin
