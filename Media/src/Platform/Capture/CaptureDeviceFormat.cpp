/*
 * Builds a one-line text for a capture format from its size, its frame-rate ranges and two
 * capability fields.
 */
#include "Platform/Capture/CaptureDeviceFormat.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

std::string CaptureDeviceFormat::GetDescription() const {
    std::ostringstream text;
    text << "<CaptureDeviceFormat: " << width << "x" << height << ",";
    for (const auto& range : frameRateRanges) {
        text << " " << range.minFrameRate << "-" << range.maxFrameRate << " fps,";
    }
    // Without ranges the size runs straight into this part: "1280x720, HDR=no". The scoped enum
    // needs the cast to be streamed.
    text << " HDR=" << (videoHdrSupported ? "yes" : "no") << ", AF=" << static_cast<int32_t>(autoFocusSystem) << ">";
    return text.str();
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
