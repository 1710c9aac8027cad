/*
 * Scales I420 frames with libyuv and places them inside other frames. TryScaleYuvFrame fills a
 * whole destination frame, while TryScaleYuvFrameIntoRegion writes straight into a rectangle that
 * FitsWhollyInside has accepted. InsertYuvPlane handles the remaining placements by copying one
 * plane of an already scaled frame and clipping it at the edges. Plane addresses come from
 * PlaneStart, which does no checks of its own, so HoldsItsLayout has to pass first.
 */
#include "Media/Video/YuvUtilities.h"

#include "Common/Memory/IBuffer.h"
#include "Media/Video/YuvFrame.h"

#include <libyuv/scale.h>

#include <algorithm>
#include <cstring>

namespace tavrin {
namespace media {
namespace video {
namespace {

// Adds up the sizes of the planes in front. With a tightly packed 4x4 luma plane and 2x2 chroma
// planes, plane 2 starts at 16 + 4 = 20. The frame must have memory, as the pointer is not tested.
uint8_t* PlaneStart(const YuvData& frame, size_t plane) {
    uint8_t* start = frame.directPointer->GetPointer();
    for (size_t i = 0; i < plane; ++i) {
        start +=
            YuvFrame::GetPlaneHeight(i, frame.planeDimensions) * YuvFrame::GetPlaneRowStride(i, frame.planeDimensions);
    }
    return start;
}

// The frame's memory holds its whole layout, and its picture lies inside the layout.
bool HoldsItsLayout(const YuvData& frame) {
    // The null test has to come first. The layout may be larger than the picture, which leaves
    // padding at the right or bottom.
    return frame.directPointer && frame.directPointer->GetLength() >= frame.planeDimensions.totalSize &&
           frame.dimensions.width <= frame.planeDimensions.planeWidths[0] &&
           frame.dimensions.height <= frame.planeDimensions.planeHeights[0];
}

}  // namespace

bool YuvUtilities::TryScaleYuvFrame(const YuvData& source, const YuvData& destination) {
    if (source.mediaProtocol != pipeline::MediaProtocol::kI420 ||
        destination.mediaProtocol != pipeline::MediaProtocol::kI420) {
        return false;
    }
    // A frame shorter than its layout would be read or written past its end.
    if (!HoldsItsLayout(source) || !HoldsItsLayout(destination)) {
        return false;
    }
    // The plane width of the layout serves as the stride, not the picture's width, so padded rows
    // are stepped over correctly.
    const auto stride = [](const YuvData& frame, size_t plane) {
        return static_cast<int>(frame.planeDimensions.planeWidths[plane]);
    };
    // I420Scale takes the chroma sizes from the luma size by itself and returns 0 on success.
    return libyuv::I420Scale(PlaneStart(source, 0), stride(source, 0), PlaneStart(source, 1), stride(source, 1),
                             PlaneStart(source, 2), stride(source, 2), static_cast<int>(source.dimensions.width),
                             static_cast<int>(source.dimensions.height), PlaneStart(destination, 0),
                             stride(destination, 0), PlaneStart(destination, 1), stride(destination, 1),
                             PlaneStart(destination, 2), stride(destination, 2),
                             static_cast<int>(destination.dimensions.width),
                             static_cast<int>(destination.dimensions.height), libyuv::kFilterBilinear) == 0;
}

// Tells whether a picture of this size can be written at the offset without clipping, in luma and
// in chroma. The composition relies on the answer twice: to skip copying the background and to
// scale in place.
bool YuvUtilities::FitsWhollyInside(const YuvData& destination, const pipeline::video::Dimensions& size,
                                    const AbsoluteOffset& offset) {
    // Negative offsets must be refused before the casts below, which would turn them into huge
    // positive values. The size limit exists because libyuv takes int.
    if (destination.mediaProtocol != pipeline::MediaProtocol::kI420 || !HoldsItsLayout(destination) ||
        size.width == 0 || size.height == 0 || offset.x < 0 || offset.y < 0 || size.width > INT32_MAX ||
        size.height > INT32_MAX) {
        return false;
    }
    const uint64_t x = static_cast<uint64_t>(offset.x);
    const uint64_t y = static_cast<uint64_t>(offset.y);
    const auto& layout = destination.planeDimensions;
    // Luma bounds alone do not suffice at odd sizes: a picture 5 wide at x = 4 needs chroma
    // columns 2 to 4, so a chroma plane of 4 columns is too narrow for it.
    return x + size.width <= destination.dimensions.width && y + size.height <= destination.dimensions.height &&
           x / 2 + (size.width + 1) / 2 <= layout.planeWidths[1] &&
           y / 2 + (size.height + 1) / 2 <= layout.planeHeights[1];
}

// Passes libyuv pointers to the region's top left corner together with the full destination
// strides, so each written row advances by a whole destination row and the pixels beside the
// region stay untouched.
bool YuvUtilities::TryScaleYuvFrameIntoRegion(const YuvData& source, const YuvData& destination,
                                              const pipeline::video::Dimensions& size, const AbsoluteOffset& offset) {
    if (source.mediaProtocol != pipeline::MediaProtocol::kI420 || !HoldsItsLayout(source) ||
        !FitsWhollyInside(destination, size, offset)) {
        return false;
    }
    const uint64_t x = static_cast<uint64_t>(offset.x);
    const uint64_t y = static_cast<uint64_t>(offset.y);
    const auto stride = [](const YuvData& frame, size_t plane) {
        return static_cast<int>(frame.planeDimensions.planeWidths[plane]);
    };
    // Column and row are in the plane's own units, so callers halve them for chroma.
    const auto at = [&destination, &stride](size_t plane, uint64_t column, uint64_t row) {
        return PlaneStart(destination, plane) + row * static_cast<uint64_t>(stride(destination, plane)) + column;
    };
    // An odd offset rounds down: a region at (3, 3) starts at chroma column 1, row 1.
    return libyuv::I420Scale(PlaneStart(source, 0), stride(source, 0), PlaneStart(source, 1), stride(source, 1),
                             PlaneStart(source, 2), stride(source, 2), static_cast<int>(source.dimensions.width),
                             static_cast<int>(source.dimensions.height), at(0, x, y), stride(destination, 0),
                             at(1, x / 2, y / 2), stride(destination, 1), at(2, x / 2, y / 2), stride(destination, 2),
                             static_cast<int>(size.width), static_cast<int>(size.height), libyuv::kFilterBilinear) == 0;
}

// Works out the visible part as a range of source rows and columns, then maps it to the
// destination. Offsets may be negative or reach past the far edge; a picture wholly outside copies
// nothing.
void YuvUtilities::InsertYuvPlane(const YuvData& source, const YuvData& destination, const AbsoluteOffset& offset,
                                  size_t plane) {
    // Signed 64-bit values let the differences below go negative without wrapping.
    const int64_t w = static_cast<int32_t>(source.dimensions.width);
    const int64_t h = static_cast<int32_t>(source.dimensions.height);
    const int64_t dw = static_cast<int32_t>(destination.dimensions.width);
    const int64_t dh = static_cast<int32_t>(destination.dimensions.height);
    const int64_t x = offset.x;
    const int64_t y = offset.y;
    const int shift = plane == 0 ? 0 : 1;
    // Division truncates towards zero, unlike a right shift of a negative number. For y = -3, half
    // gives -1 and skipY is 1, so the first visible chroma row lands on row 0.
    const auto half = [shift](int64_t v) { return shift == 0 ? v : v / 2; };
    const int64_t sourceRows = static_cast<int64_t>(YuvFrame::GetPlaneHeight(plane, source.planeDimensions));
    const int64_t sourceColumns = static_cast<int64_t>(YuvFrame::GetPlaneWidth(plane, source.planeDimensions));
    const int64_t destinationRows = static_cast<int64_t>(YuvFrame::GetPlaneHeight(plane, destination.planeDimensions));
    const int64_t destinationColumns =
        static_cast<int64_t>(YuvFrame::GetPlaneWidth(plane, destination.planeDimensions));
    if (x + w < 1 || y + h < 1 || !HoldsItsLayout(source) || !HoldsItsLayout(destination)) {
        return;
    }
    // Source columns and rows hidden beyond the left and top edges. At x = -4, luma skips 4
    // columns and chroma skips 2.
    const int64_t skipX = x < 0 ? (-x) >> shift : 0;
    const int64_t skipY = y < 0 ? (-y) >> shift : 0;
    // Overflow past the right and bottom edges: width 100 at x = 600 in a 640 wide frame gives 60,
    // leaving 40 luma columns.
    const int64_t overX = x + w - dw;
    const int64_t overY = y + h - dh;
    // An overflow as large as the picture means that it starts at or beyond the far edge.
    if (overX >= w || overY >= h) {
        return;
    }
    // A negative overflow is free room, not extra rows, hence the maximum with 0.
    int64_t endRow = sourceRows - std::max<int64_t>(half(overY), 0);
    int64_t endColumn = sourceColumns - std::max<int64_t>(half(overX), 0);
    const int64_t column = std::max<int64_t>(half(x), 0);
    // At odd sizes the halved overflow can leave one chroma row or byte too many: never write past
    // the destination plane, nor read past the source plane.
    endRow = std::min(endRow, skipY + destinationRows - (half(y) + skipY));
    endRow = std::min(endRow, sourceRows);
    endColumn = std::min(endColumn, skipX + destinationColumns - column);
    endColumn = std::min(endColumn, sourceColumns);
    // Clipping can leave nothing in this plane; returning here also keeps count positive.
    if (skipY >= endRow || endColumn <= skipX) {
        return;
    }
    const int64_t sourceStride = static_cast<int64_t>(YuvFrame::GetPlaneRowStride(plane, source.planeDimensions));
    const int64_t destinationStride =
        static_cast<int64_t>(YuvFrame::GetPlaneRowStride(plane, destination.planeDimensions));
    const uint8_t* from = PlaneStart(source, plane);
    uint8_t* to = PlaneStart(destination, plane);
    const auto count = static_cast<size_t>(endColumn - skipX);
    for (int64_t row = skipY; row < endRow; ++row) {
        // Row counts from the source's top, so a negative offset is cancelled by starting at
        // skipY.
        const int64_t destinationRow = half(y) + row;
        if (destinationRow < 0 || destinationRow >= destinationRows) {
            continue;
        }
        uint8_t* rowStart = to + destinationRow * destinationStride + column;
        const uint8_t* sourceRow = from + row * sourceStride + skipX;
        // Distinct frames never overlap; memmove only for a frame inserted into itself.
        if (sourceRow + count <= rowStart || rowStart + count <= sourceRow) {
            std::memcpy(rowStart, sourceRow, count);
        } else {
            std::memmove(rowStart, sourceRow, count);
        }
    }
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
