/*
 * Computes where each foreground frame goes on a background picture and how large it is drawn.
 * GetInsertionsInfo first settles the frames that have an entry in customFramePositions_, then
 * lines up the rest as a row of equally high thumbnails. Both kinds get their corner from
 * GetForegroundFramesTopLeftCorner, the row as one block. Computed sizes are worked out in float
 * and rounded down to even, while positions are summed in 64 bits and saturated to 32.
 */
#include "Media/Video/PictureInPictureInsertionInfoStrategy.h"

#include "Pipeline/Payload.h"

#include <algorithm>
#include <cmath>

namespace tavrin {
namespace media {
namespace video {

namespace {

// Truncates a single-precision size to whole pixels and rounds it down to even; sizes that are not
// finite or not positive count as 0, so no arithmetic on odd inputs wraps.
uint64_t PictureInPictureEvenSize(float value) {
    // The negated comparison also catches NaN, for which value <= 0 would be false.
    if (!(value > 0.0f)) {
        return 0;
    }
    // Converting a float of 2^64 or more to uint64_t is undefined, so large values stop at the
    // largest even number.
    if (value >= 1.8e19f) {
        return UINT64_MAX - 1;
    }
    return static_cast<uint64_t>(value) & ~uint64_t{1};
}

int32_t PictureInPictureSaturate(int64_t value) {
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(value, INT32_MIN), INT32_MAX));
}

// round(fraction * space), halves away from zero, held within the 32-bit range.
int64_t PictureInPictureRelativeShift(float fraction, int32_t space) {
    const float product = fraction * static_cast<float>(space);
    if (std::isnan(product)) {
        return 0;
    }
    if (product >= 2147483647.0f) {
        return INT32_MAX;
    }
    if (product <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int64_t>(std::round(product));
}

}  // namespace

// The free space dx, dy is split by the anchor, read as a cell of a 3 by 3 grid: value 4 gives
// column 1 and row 1. With a 1280x720 background and a 320x180 frame, dx is 960 and dy 540, so
// that anchor yields (480, 270). A relative offset is a fraction of the free space, so 0.1 adds 96
// or 54. A frame larger than the background makes the space negative and reverses the direction of
// relative offsets.
AbsoluteOffset PictureInPictureInsertionInfoStrategy::GetForegroundFramesTopLeftCorner(
    const pipeline::video::Dimensions& background, const pipeline::video::Dimensions& frame,
    const FramePosition& position) const {
    const int32_t dx = static_cast<int32_t>(background.width) - static_cast<int32_t>(frame.width);
    const int32_t dy = static_cast<int32_t>(background.height) - static_cast<int32_t>(frame.height);
    int64_t x = 0;
    int64_t y = 0;
    const auto anchor = static_cast<uint8_t>(position.anchor);
    if (anchor <= static_cast<uint8_t>(Anchor::BottomRight)) {
        const int column = anchor % 3;
        const int row = anchor / 3;
        x = column == 0 ? 0 : (column == 1 ? dx / 2 : dx);
        y = row == 0 ? 0 : (row == 1 ? dy / 2 : dy);
    }
    // A position without its matching offset stays at the anchor's corner.
    if (position.type == OffsetType::Absolute && position.absoluteOffset) {
        x += position.absoluteOffset->x;
        y += position.absoluteOffset->y;
    } else if (position.type == OffsetType::Relative && position.relativeOffset) {
        x += PictureInPictureRelativeShift(position.relativeOffset->x, dx);
        y += PictureInPictureRelativeShift(position.relativeOffset->y, dy);
    }
    return AbsoluteOffset{PictureInPictureSaturate(x), PictureInPictureSaturate(y)};
}

// The result lists custom frames first and row frames after them, each in input order, so it need
// not match the order of frames.
std::vector<InsertionInfo> PictureInPictureInsertionInfoStrategy::GetInsertionsInfo(
    const pipeline::video::Dimensions& background,
    const std::vector<std::shared_ptr<pipeline::Payload>>& frames) const {
    std::vector<InsertionInfo> insertions;
    insertions.reserve(frames.size());
    const auto W = static_cast<float>(background.width);
    const auto H = static_cast<float>(background.height);
    const auto pictureOf = [](const std::shared_ptr<pipeline::Payload>& frame) {
        return frame->GetPayloadInfo().GetVideoInfo().displayDimensions;
    };

    size_t rowCount = 0;
    for (const auto& frame : frames) {
        const FrameInsertionInfo* custom = nullptr;
        if (customFramePositions_) {
            const auto found = customFramePositions_->find(frame->GetPayloadIdentifier());
            if (found != customFramePositions_->end()) {
                custom = &found->second;
            }
        }
        if (custom == nullptr) {
            ++rowCount;
            continue;
        }
        pipeline::video::Dimensions size;
        if (custom->width.type == FrameWidthType::Relative && custom->width.relativeWidth) {
            // Both sides take the same fraction of the background, so the result has the
            // background's shape, not the picture's: 0.25 of 1280x720 gives 320x180.
            size.width = PictureInPictureEvenSize(W * *custom->width.relativeWidth);
            size.height = PictureInPictureEvenSize(H * *custom->width.relativeWidth);
        } else if (custom->width.type == FrameWidthType::Absolute && custom->width.absoluteWidth) {
            const auto picture = pictureOf(frame);
            const auto width = static_cast<float>(*custom->width.absoluteWidth);
            // The height follows the picture's shape from the width before it is made even: 321
            // for a 640x480 picture gives width 320 and height 240, from 240.75.
            size.width = *custom->width.absoluteWidth & ~uint64_t{1};
            size.height = PictureInPictureEvenSize(
                std::floor(width / static_cast<float>(picture.width) * static_cast<float>(picture.height)));
        }
        insertions.push_back(
            InsertionInfo{frame, size, GetForegroundFramesTopLeftCorner(background, size, custom->position)});
    }
    // Without this return, rowCount - 1 would wrap below and aspectSum would be a zero divisor.
    if (rowCount == 0) {
        return insertions;
    }

    const size_t firstRowEntry = insertions.size();
    float aspectSum = 0.0f;
    for (const auto& frame : frames) {
        if (!customFramePositions_ || customFramePositions_->count(frame->GetPayloadIdentifier()) == 0) {
            const auto picture = pictureOf(frame);
            aspectSum += static_cast<float>(picture.width) / static_cast<float>(picture.height);
            // Size and position are filled in below, since they depend on the aspect ratios of the
            // whole row.
            insertions.push_back(InsertionInfo{frame, {}, {}});
        }
    }
    const auto k = static_cast<float>(rowCount);
    // The height at which the k frames side by side, 2 pixels apart, just fill the background's width.
    const float fittingHeight = (W - 2.0f * k + 2.0f) / H / aspectSum;
    // For three 16:9 frames on 1280x720, fittingHeight is about 0.332, or 239 pixels, made 238. A
    // maximalRelativeHeight_ of 0.2 is smaller and wins, giving 144.
    const uint64_t thumbnailHeight =
        PictureInPictureEvenSize(std::floor(std::min(maximalRelativeHeight_, fittingHeight) * H));
    uint64_t blockWidth = 2 * (rowCount - 1);
    for (size_t i = firstRowEntry; i < insertions.size(); ++i) {
        const auto picture = pictureOf(insertions[i].payload);
        insertions[i].dimensions.height = thumbnailHeight;
        insertions[i].dimensions.width = PictureInPictureEvenSize(
            std::floor(static_cast<float>(thumbnailHeight) / static_cast<float>(picture.height) *
                       static_cast<float>(picture.width)));
        // Summing the rounded widths keeps the block as wide as what is drawn: three widths of 256
        // and two gaps make 772.
        blockWidth += insertions[i].dimensions.width;
    }
    const AbsoluteOffset corner =
        GetForegroundFramesTopLeftCorner(background, {blockWidth, thumbnailHeight}, foregroundFramesPosition_);
    int64_t x = corner.x;
    for (size_t i = firstRowEntry; i < insertions.size(); ++i) {
        insertions[i].position = AbsoluteOffset{PictureInPictureSaturate(x), corner.y};
        x += static_cast<int64_t>(insertions[i].dimensions.width) + 2;
    }
    return insertions;
}

void PictureInPictureInsertionInfoStrategy::Print(std::ostream* stream) const {
    *stream << "PictureInPictureInsertionInfoStrategy[maximalRelativeHeight=" << maximalRelativeHeight_
            << ", foregroundFramesPosition=" << foregroundFramesPosition_;
    if (customFramePositions_) {
        *stream << ", customFramePositions=[";
        for (const auto& entry : *customFramePositions_) {
            *stream << "[ssrc=" << entry.first << ", framePosition=" << entry.second << "]";
        }
        *stream << "]";
    }
    *stream << "]";
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
