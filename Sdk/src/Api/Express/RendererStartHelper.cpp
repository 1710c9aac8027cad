/*
 * Translates the outcome of a renderer start into the request status that the start observable
 * reports, and logs the reason for a failure.
 */
#include "Api/Express/RendererStartHelper.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

tavrin::common::RequestStatus RendererStartHelper::ToRequestStatus(tavrin::kovra::RendererStartStatus status,
                                                                   const std::shared_ptr<logging::Logger>& logger) {
    using tavrin::common::RequestStatus;
    using tavrin::kovra::RendererStartStatus;
    switch (status) {
        case RendererStartStatus::Ok:
            return RequestStatus::kOk;
        case RendererStartStatus::BadRequest:
            TAVRIN_LOG(logger, Warn) << "Failed to start renderer, bad/invalid parameters";
            return RequestStatus::kBadRequest;
        // Gives the same status as BadRequest, so the caller cannot tell the two apart; only the
        // log text does.
        case RendererStartStatus::Conflict:
            TAVRIN_LOG(logger, Warn)
                << "Failed to start renderer, request conflicts with the current state of the resource";
            return RequestStatus::kBadRequest;
        case RendererStartStatus::Timeout:
            TAVRIN_LOG(logger, Warn) << "Timeout starting renderer";
            return RequestStatus::kTimeout;
        // Shares its branch with the default, so a status value without a case of its own counts
        // as a failure and not as a started renderer. StartRenderer also passes Failed when the
        // source gave no renderer.
        case RendererStartStatus::Failed:
        default:
            TAVRIN_LOG(logger, Warn) << "General error starting renderer";
            return RequestStatus::kFailed;
    }
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
