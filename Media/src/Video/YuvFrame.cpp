/*
 * Computes where the planes of a contiguous 4:2:0 frame lie and how large they are, for
 * three-plane and two-plane formats. The layout is calculated once from format and size, and the
 * plane getters and the address calculation then work from that layout alone, without the format.
 * Rows carry no padding, so a plane's width in bytes is also its stride. The pixel-size functions
 * work from the format instead and need no layout.
 */
#include "Media/Video/YuvFrame.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::MediaProtocol;

bool IsThreePlane(MediaProtocol protocol) {
    return protocol == MediaProtocol::kI420 || protocol == MediaProtocol::kYv12;
}

bool IsTwoPlane(MediaProtocol protocol) {
    return protocol == MediaProtocol::kNv12 || protocol == MediaProtocol::kNv21;
}

void CheckPlaneIndex(size_t plane) {
    TAVRIN_CHECK_AT_LEVEL(plane <= 2, ::tavrin::logging::LogLevel::Warn, "Invalid YUV plane index [" << plane << "]");
}

// A two-plane layout has no plane 2; its plane 1 interleaves the chroma samples.
bool IsInterleavedChromaPlane(size_t plane, const YuvDimensions& dimensions) {
    return plane == 1 && dimensions.planeHeights[2] == 0 && dimensions.planeWidths[2] == 0;
}

}  // namespace

// Chroma sizes round up, so an odd last column or row keeps its samples. For 5x3, luma takes 15
// bytes and chroma is 3x2: I420 has two planes of 6 bytes, NV12 one plane of 6x2 = 12, and both
// total 27.
YuvDimensions YuvFrame::CalculateYuv420PlaneDimensions(const MediaProtocol& protocol, size_t width, size_t height) {
    TAVRIN_CHECK(IsThreePlane(protocol) || IsTwoPlane(protocol),
                 "Pixel format [" << protocol << "] is not a supported planar YUV format");
    // Widened to 64 bits before multiplying, so the products do not wrap where size_t has 32 bits.
    const uint64_t w = width;
    const uint64_t h = height;
    const uint64_t cw = (w + 1) / 2;
    const uint64_t ch = (h + 1) / 2;
    YuvDimensions dimensions;
    dimensions.planeHeights[0] = h;
    dimensions.planeWidths[0] = w;
    dimensions.planeSizes[0] = w * h;
    dimensions.planeSubsampling[0] = 1;
    dimensions.planeHeights[1] = ch;
    dimensions.planeSubsampling[1] = 2;
    if (IsThreePlane(protocol)) {
        dimensions.planeWidths[1] = cw;
        dimensions.planeSizes[1] = cw * ch;
        dimensions.planeHeights[2] = ch;
        dimensions.planeWidths[2] = cw;
        dimensions.planeSizes[2] = cw * ch;
        dimensions.planeSubsampling[2] = 2;
    } else {
        // The width counts bytes, two for each chroma pair. Plane 2 is left untouched here: the
        // total below and IsInterleavedChromaPlane both rely on it being zero.
        dimensions.planeWidths[1] = 2 * cw;
        dimensions.planeSizes[1] = 2 * cw * ch;
    }
    dimensions.totalSize = dimensions.planeSizes[0] + dimensions.planeSizes[1] + dimensions.planeSizes[2];
    return dimensions;
}

size_t YuvFrame::GetPlaneWidth(size_t plane, const YuvDimensions& dimensions) {
    CheckPlaneIndex(plane);
    return static_cast<size_t>(dimensions.planeWidths[plane]);
}

size_t YuvFrame::GetPlaneHeight(size_t plane, const YuvDimensions& dimensions) {
    CheckPlaneIndex(plane);
    return static_cast<size_t>(dimensions.planeHeights[plane]);
}

size_t YuvFrame::GetPlaneRowStride(size_t plane, const YuvDimensions& dimensions) {
    CheckPlaneIndex(plane);
    return static_cast<size_t>(dimensions.planeWidths[plane]);
}

// Serves packed formats only; planar ones need the overload that takes a plane.
size_t YuvFrame::GetPixelSizeInBytes(const MediaProtocol& protocol) {
    TAVRIN_CHECK(!IsThreePlane(protocol) && !IsTwoPlane(protocol),
                 "Cannot obtain pixel size for planar format [" << protocol << "]");
    switch (protocol) {
        case MediaProtocol::kUyvy:
        case MediaProtocol::kYuy2:
            // Two neighbouring pixels share one U and one V sample, four bytes for the pair.
            return 2;
        case MediaProtocol::kBgra:
        case MediaProtocol::kRgba:
        case MediaProtocol::kArgb:
        case MediaProtocol::kAbgr:
            return 4;
        default:
            TAVRIN_CHECK(false, "Don't know pixel size for format [" << protocol << "]");
            return 0;
    }
}

size_t YuvFrame::GetPixelSizeInBytes(const MediaProtocol& protocol, size_t plane) {
    TAVRIN_CHECK(IsThreePlane(protocol) || IsTwoPlane(protocol),
                 "Cannot obtain pixel size for non-planar format [" << protocol << "]");
    const size_t planes = IsThreePlane(protocol) ? 3 : 2;
    TAVRIN_CHECK(plane < planes, "Invalid plane index [" << plane << "] for format [" << protocol << "]");
    // In the interleaved plane one element is a chroma pair, so it takes two bytes.
    return IsTwoPlane(protocol) && plane == 1 ? 2 : 1;
}

size_t YuvFrame::GetNumberOfPlanes(const MediaProtocol& protocol) {
    TAVRIN_CHECK(IsThreePlane(protocol) || IsTwoPlane(protocol),
                 "Pixel format [" << protocol << "] is not a planar format");
    return IsThreePlane(protocol) ? 3 : 2;
}

// The offsets x and y are in luma pixels for every plane and are scaled down here for chroma.
const void* YuvFrame::GetPlaneAddressWithOffset(size_t plane, const void* frame, const YuvDimensions& dimensions,
                                                size_t x, size_t y) {
    const auto* start = static_cast<const uint8_t*>(frame);
    // Planes lie back to back, so the sizes of the earlier ones are skipped: plane 2 of a 640x360
    // I420 frame starts at 230400 + 57600 = 288000.
    for (size_t i = 0; i < plane; ++i) {
        start += GetPlaneHeight(i, dimensions) * GetPlaneRowStride(i, dimensions);
    }
    CheckPlaneIndex(plane);
    if (IsInterleavedChromaPlane(plane, dimensions)) {
        // Halving x before doubling it lands on the first byte of a pair. With a stride of 640, x
        // = 11 and y = 4 give 640 * 2 + 10 = 1290.
        return start + GetPlaneRowStride(plane, dimensions) * (y / 2) + 2 * (x / 2);
    }
    const size_t factor = static_cast<size_t>(dimensions.planeSubsampling[plane]);
    if (factor == 2) {
        x = (x + 1) / 2;
        y = (y + 1) / 2;
    } else if (factor > 2) {
        x = (x + factor - 1) / factor;
        y = (y + factor - 1) / factor;
    }
    return start + GetPlaneRowStride(plane, dimensions) * y + x;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
