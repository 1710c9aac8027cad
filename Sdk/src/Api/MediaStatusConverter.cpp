/*
 * Turns a media status into a request status through a table indexed by the status's numeric
 * value.
 */
#include "Sdk/Api/MediaStatusConverter.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {

tavrin::common::RequestStatus MediaStatusConverter::ConvertMediaStatusToRequestStatus(
    const tavrin::media::MediaStatus& status) {
    using tavrin::common::RequestStatus;
    // Order matters: entry n answers status value n, so value 4 gives kBadRequest. A new status
    // value needs its entry here.
    static const RequestStatus kStatuses[] = {
        RequestStatus::kOk,     RequestStatus::kGone,       RequestStatus::kConflict,
        RequestStatus::kGone,   RequestStatus::kBadRequest, RequestStatus::kConflict,
        RequestStatus::kFailed, RequestStatus::kTimeout,    RequestStatus::kFailed};
    const auto index = static_cast<uint32_t>(status);
    // Nine entries allow 0 to 8; a negative value wraps to a large unsigned one and fails too.
    TAVRIN_CHECK(index < sizeof(kStatuses) / sizeof(kStatuses[0]), "Unable to convert media status [" << status << "]");
    return kStatuses[index];
}

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
