#include "Media/Video/H264BitStreamParser.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <chrono>

namespace tavrin {
namespace media {
namespace video {

boost::optional<H264NalUnitType> H264BitStreamParser::TryGetNalUnitType(uint8_t headerByte) const {
    if ((headerByte & 0x80) == 0) {
        return static_cast<H264NalUnitType>(headerByte & 0x1F);
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << "The value of forbidden zero bit [" << 1 << "] should equal zero.";
    return boost::none;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
