/*
 * Prints one stream of a member; the URI is wrapped in MaskedStreamUri first, so data.Uri must not
 * be streamed directly here.
 */
#include "Api/Protocol/StreamData.h"

#include "Api/Common/MaskedStreamUri.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

std::ostream& operator<<(std::ostream& stream, const StreamData& data) {
    return stream << "StreamData[Type=" << data.Type << ", Uri=" << api::common::MaskedStreamUri{data.Uri}
                  << ", AudioState=" << data.AudioState << ", VideoState=" << data.VideoState << "]";
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
