/*
 * Composes nothing: the first payload pointer of the list is the result, and further frames are
 * ignored.
 */
#include "Video/ReturnFirstFrameCompositionStrategy.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<pipeline::Payload> ReturnFirstFrameCompositionStrategy::GetFrameComposition(
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) {
    // Must come before front(), which is undefined on an empty vector.
    TAVRIN_CHECK_AT_LEVEL(!frames.empty(), logging::LogLevel::Warn,
                          "ReturnFirstFrameCompositionStrategy empty input payloads");
    return frames.front();
}

void ReturnFirstFrameCompositionStrategy::Print(std::ostream* stream) const {
    *stream << "ReturnFirstFrameCompositionStrategy[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
