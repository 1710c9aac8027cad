/*
 * Bundles the media type and identifier of one payload with the three callbacks through which a
 * listener can read, replace or drop it.
 */
#include "Media/NativeFrameNotification.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace media {

NativeFrameNotification::NativeFrameNotification(pipeline::MediaType mediaType, uint64_t identifier,
                                                 ReadRequest readRequest, WriteRequest writeRequest,
                                                 DropRequest dropRequest)
    : mediaType_(mediaType),
      identifier_(identifier),
      readRequest_(std::move(readRequest)),
      writeRequest_(std::move(writeRequest)),
      dropRequest_(std::move(dropRequest)) {
    // The members are tested, not the parameters, which were moved from in the initializer list
    // and may be empty by now.
    TAVRIN_CHECK_AT_LEVEL(readRequest_ && writeRequest_ && dropRequest_, logging::LogLevel::Warn,
                          "Read-, write-, and drop request callbacks cannot be null");
}

}  // namespace media
}  // namespace tavrin
