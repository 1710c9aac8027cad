#include "Media/MediaSourceWithControls.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {

namespace {

const std::shared_ptr<IMediaSourceControl>& CheckedControls(const std::shared_ptr<IMediaSourceControl>& controls) {
    TAVRIN_CHECK(controls != nullptr, "Controls cannot be null");
    return controls;
}

}  // namespace

MediaSourceWithControls::MediaSourceWithControls(const std::shared_ptr<IMediaSource>& source,
                                                 const std::shared_ptr<IMediaSourceControl>& controls)
    : source_(source), controls_(CheckedControls(controls)) {}

}  // namespace media
}  // namespace tavrin
