#pragma once

#include "Media/Video/IInsertionInfoStrategy.h"

namespace tavrin {
namespace media {
namespace video {

// Spreads the frames over the smallest square grid that holds them, filled row by row; each frame
// keeps its aspect ratio and sits in the bottom-right corner of its cell.
class GridInsertionInfoStrategy final : public IInsertionInfoStrategy {
public:
    std::vector<InsertionInfo> GetInsertionsInfo(
        const pipeline::video::Dimensions& background,
        const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const override;

    void Print(std::ostream* stream) const override;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
