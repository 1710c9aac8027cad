#pragma once

#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Media/MediaStatus.h"

namespace tavrin {
namespace sdk {
namespace api {

// Device and media outcomes as request outcomes.
class MediaStatusConverter {
public:
    // Throws TavrinException for a value outside the media statuses.
    static tavrin::common::RequestStatus ConvertMediaStatusToRequestStatus(const tavrin::media::MediaStatus& status);
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
