#include "Media/Video/GridInsertionInfoStrategy.h"

#include "Pipeline/Payload.h"

#include <cmath>

namespace tavrin {
namespace media {
namespace video {

namespace {

uint64_t GridLayoutEvenQuotient(uint64_t numerator, uint64_t denominator) {
    return denominator == 0 ? 0 : (numerator / denominator) & ~uint64_t{1};
}

int32_t GridLayoutToInt32(int64_t value) {
    if (value > INT32_MAX) {
        return INT32_MAX;
    }
    if (value < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

}  // namespace

std::vector<InsertionInfo> GridInsertionInfoStrategy::GetInsertionsInfo(
    const pipeline::video::Dimensions& background,
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const {
    std::vector<InsertionInfo> insertions;
    if (frames.empty()) {
        return insertions;
    }
    insertions.reserve(frames.size());
    // The smallest side a with a * a >= n.
    const auto side = static_cast<uint64_t>(std::floor(std::sqrt(static_cast<double>(frames.size()) - 0.5))) + 1;
    const uint64_t cellWidth = GridLayoutEvenQuotient(background.width, side);
    const uint64_t cellHeight = GridLayoutEvenQuotient(background.height, side);
    for (size_t i = 0; i < frames.size(); ++i) {
        const auto& picture = frames[i]->GetPayloadInfo().GetVideoInfo().displayDimensions;
        pipeline::video::Dimensions size;
        if (picture.width * cellHeight <= picture.height * cellWidth) {
            size.height = cellHeight;
            size.width = GridLayoutEvenQuotient(picture.width * cellHeight, picture.height);
        } else {
            size.width = cellWidth;
            size.height = GridLayoutEvenQuotient(picture.height * cellWidth, picture.width);
        }
        const uint64_t column = i % side;
        const uint64_t row = i / side;
        const AbsoluteOffset position{
            GridLayoutToInt32(static_cast<int64_t>((column + 1) * cellWidth) - static_cast<int64_t>(size.width)),
            GridLayoutToInt32(static_cast<int64_t>((row + 1) * cellHeight) - static_cast<int64_t>(size.height))};
        insertions.push_back(InsertionInfo{frames[i], size, position});
    }
    return insertions;
}

void GridInsertionInfoStrategy::Print(std::ostream* stream) const {
    *stream << "GridInsertionInfoStrategy[]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
