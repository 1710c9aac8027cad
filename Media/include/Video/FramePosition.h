#pragma once

#include "Media/Video/AbsoluteOffset.h"
#include "Media/Video/Anchor.h"
#include "Media/Video/OffsetType.h"
#include "Media/Video/RelativeOffset.h"

#include <boost/optional.hpp>

#include <ostream>

namespace tavrin {
namespace media {
namespace video {

// Where a picture goes inside a background: an anchor and an offset from it. The offset that counts
// is the one matching the type.
struct FramePosition {
    OffsetType type = OffsetType::Relative;
    Anchor anchor = Anchor::BottomRight;
    boost::optional<AbsoluteOffset> absoluteOffset;
    boost::optional<RelativeOffset> relativeOffset;

    // Flush in the bottom-right corner.
    static const FramePosition kDefaultPosition;
};

std::ostream& operator<<(std::ostream& stream, const FramePosition& position);

}  // namespace video
}  // namespace media
}  // namespace tavrin
