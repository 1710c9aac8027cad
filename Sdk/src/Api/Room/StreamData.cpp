#include "Api/Room/StreamData.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace room {

std::ostream& operator<<(std::ostream& stream, const StreamData& data) {
    return stream << "StreamData[Type=" << data.Type << ", Uri=" << data.Uri << ", AudioState=" << data.AudioState
                  << ", VideoState=" << data.VideoState << "]";
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
