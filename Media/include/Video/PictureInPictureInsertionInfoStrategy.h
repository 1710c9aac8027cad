#pragma once

#include "Media/Video/FrameInsertionInfo.h"
#include "Media/Video/FramePosition.h"
#include "Media/Video/IInsertionInfoStrategy.h"
#include "Pipeline/PayloadIdentifier.h"

#include <boost/optional.hpp>

#include <map>

namespace tavrin {
namespace media {
namespace video {

// Lines the frames up as one row of thumbnails, 2 pixels apart, placed by one position; chosen sources
// get a position and width of their own and are drawn first, under the row.
class PictureInPictureInsertionInfoStrategy final : public IInsertionInfoStrategy {
public:
    using CustomFramePositions = std::map<pipeline::PayloadIdentifier, FrameInsertionInfo>;

    // maximalRelativeHeight: the largest thumbnail height as a fraction of the background's height.
    PictureInPictureInsertionInfoStrategy(float maximalRelativeHeight, const FramePosition& foregroundFramesPosition,
                                          const boost::optional<CustomFramePositions>& customFramePositions)
        : maximalRelativeHeight_(maximalRelativeHeight),
          foregroundFramesPosition_(foregroundFramesPosition),
          customFramePositions_(customFramePositions) {}

    std::vector<InsertionInfo> GetInsertionsInfo(
        const pipeline::video::Dimensions& background,
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const override;

    // The top-left corner of a frame of the given size placed by the position; may lie outside.
    AbsoluteOffset GetForegroundFramesTopLeftCorner(const pipeline::video::Dimensions& background,
                                                    const pipeline::video::Dimensions& frame,
                                                    const FramePosition& position) const;

    void Print(std::ostream* stream) const override;

private:
    const float maximalRelativeHeight_;
    const FramePosition foregroundFramesPosition_;
    const boost::optional<CustomFramePositions> customFramePositions_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
