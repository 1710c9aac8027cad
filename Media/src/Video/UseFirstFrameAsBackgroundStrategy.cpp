/*
 * Splits the input list into its first frame, used as background, and the rest, kept in order as
 * foreground.
 */
#include "Video/UseFirstFrameAsBackgroundStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<pipeline::Payload> UseFirstFrameAsBackgroundStrategy::GetBackgroundFrame(
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const {
    // Must come before front(), which is undefined on an empty vector.
    TAVRIN_CHECK_AT_LEVEL(!frames.empty(), logging::LogLevel::Warn, "We should have at least one input payload");
    return frames.front();
}

std::vector<std::shared_ptr<pipeline::Payload>> UseFirstFrameAsBackgroundStrategy::GetForegroundFrames(
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const {
    // Without this guard begin() + 1 would step past the end of an empty vector. A single frame
    // gives an empty foreground as well.
    if (frames.empty()) {
        return {};
    }
    return std::vector<std::shared_ptr<pipeline::Payload>>(frames.begin() + 1, frames.end());
}

void UseFirstFrameAsBackgroundStrategy::Print(std::ostream* stream) const {
    *stream << "UseFirstFrameAsBackgroundStrategy[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
