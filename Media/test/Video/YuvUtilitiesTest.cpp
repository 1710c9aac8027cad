/*
 * Checks plane insertion, scaling and scratch-memory reuse on small I420 frames built in memory.
 * Sources are filled with 1 and destinations with 0, so the bytes of a plane show afterwards where
 * a copy wrote. The table test reduces each row to a written column range and compares it with a
 * hand-worked rectangle. The random test has no expectations and relies on a memory checker to
 * fail. Scaling is held against a direct libyuv call, byte for byte.
 */
#include "Media/Video/YuvUtilities.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"

#include <gtest/gtest.h>
#include <libyuv/scale.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using pipeline::video::Dimensions;

class YuvUtilitiesTest : public testing::Test {
protected:
    // An I420 frame in memory of exactly its layout's size, so that ASan sees any byte outside it.
    YuvData Frame(uint64_t width, uint64_t height, uint8_t fill) {
        YuvData frame(Dimensions{width, height}, bufferFactory_, nullptr);
        std::memset(frame.directPointer->GetPointer(), fill, frame.directPointer->GetLength());
        return frame;
    }

    // Planes lie back to back, so a plane starts at the sum of the sizes before it: plane 0 adds
    // nothing, and in a 40x30 frame plane 2 starts at 1200 + 300 = 1500. A const frame does not
    // protect its bytes, so callers can write through the result.
    static uint8_t* Plane(const YuvData& frame, size_t plane) {
        uint8_t* start = frame.directPointer->GetPointer();
        for (size_t i = 0; i < plane; ++i) {
            start += frame.planeDimensions.planeSizes[i];
        }
        return start;
    }

    // Which destination bytes of `plane` were overwritten (value 1 over a 0 background).
    static std::vector<std::pair<size_t, size_t>> Written(const YuvData& frame, size_t plane) {
        std::vector<std::pair<size_t, size_t>> rows;  // per row: first and one past the last written column
        // The plane's width serves as its stride, since rows are packed without padding.
        const size_t stride = frame.planeDimensions.planeWidths[plane];
        for (size_t row = 0; row < frame.planeDimensions.planeHeights[plane]; ++row) {
            size_t first = stride;
            size_t last = 0;
            for (size_t column = 0; column < stride; ++column) {
                if (Plane(frame, plane)[row * stride + column] == 1) {
                    first = std::min(first, column);
                    last = column + 1;
                }
            }
            // An untouched row still has first == stride and last == 0. It is reported as {0, 0},
            // so a second value of 0 means that nothing was written.
            rows.emplace_back(first == stride ? 0 : first, last);
        }
        return rows;
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
};

TEST_F(YuvUtilitiesTest, InsertsTheVisiblePartOfEachPlaneClippedToTheDestination) {
    struct Case {
        Dimensions source;
        AbsoluteOffset offset;
        Dimensions destination;
        // Per plane (luma, chroma): first written row, rows written, first column, columns written.
        size_t luma[4];
        size_t chroma[4];
    };
    // In the last case a 33x17 source at column 90, row 95 leaves 100 - 95 = 5 rows and 100 - 90 =
    // 10 columns of luma. The chroma plane is 50x50, so the copy starts at row 95 / 2 = 47 and
    // column 45, leaving 3 rows and 5 columns.
    const Case cases[] = {
        {{100, 100}, {-10, -10}, {50, 50}, {0, 50, 0, 50}, {0, 25, 0, 25}},
        {{40, 20}, {20, 10}, {100, 100}, {10, 20, 20, 40}, {5, 10, 10, 20}},
        {{40, 20}, {100, 0}, {100, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{40, 20}, {-40, 0}, {100, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{40, 20}, {0, -20}, {100, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {{40, 20}, {0, 100}, {100, 100}, {0, 0, 0, 0}, {0, 0, 0, 0}},
        // Odd source against an even destination: the chroma copy stays inside the destination plane.
        {{101, 101}, {0, 0}, {100, 100}, {0, 100, 0, 100}, {0, 50, 0, 50}},
        {{33, 17}, {90, 95}, {100, 100}, {95, 5, 90, 10}, {47, 3, 45, 5}},
    };
    for (const auto& c : cases) {
        const YuvData source = Frame(c.source.width, c.source.height, 1);
        for (size_t plane = 0; plane < 3; ++plane) {
            const YuvData destination = Frame(c.destination.width, c.destination.height, 0);
            YuvUtilities::InsertYuvPlane(source, destination, c.offset, plane);
            const size_t* expected = plane == 0 ? c.luma : c.chroma;
            const auto rows = Written(destination, plane);
            size_t writtenRows = 0;
            for (size_t row = 0; row < rows.size(); ++row) {
                const bool inside = row >= expected[0] && row < expected[0] + expected[1];
                if (inside) {
                    ++writtenRows;
                    EXPECT_EQ(rows[row], std::make_pair(expected[2], expected[2] + expected[3]))
                        << c.offset << " plane " << plane << " row " << row;
                } else {
                    EXPECT_EQ(rows[row].second, 0u) << c.offset << " plane " << plane << " row " << row;
                }
            }
            // Catches an expected rectangle that reaches below the plane, whose missing rows the
            // loop above would never visit.
            EXPECT_EQ(writtenRows, expected[1]) << c.offset << " plane " << plane;
        }
    }
}

TEST_F(YuvUtilitiesTest, RandomPlacementsOfOddAndEvenFramesStayInsideBothFrames) {
    // The fixed seed makes a failing placement come back on the next run of the same build.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> size(1, 41);
    // No side is longer than 41, so offsets up to 50 either way also allow frames that miss each
    // other completely.
    std::uniform_int_distribution<int> place(-50, 50);
    for (int i = 0; i < 300; ++i) {
        const YuvData source = Frame(size(random), size(random), 1);
        const YuvData destination = Frame(size(random), size(random), 0);
        for (size_t plane = 0; plane < 3; ++plane) {
            YuvUtilities::InsertYuvPlane(source, destination, AbsoluteOffset{place(random), place(random)}, plane);
        }
    }
}

TEST_F(YuvUtilitiesTest, ScalesI420LikeLibyuvAndRefusesOtherFormats) {
    YuvData source = Frame(64, 48, 0);
    for (size_t i = 0; i < source.directPointer->GetLength(); ++i) {
        // The cast wraps at 256, so byte 37 becomes 259 - 256 = 3. Neighbouring bytes and rows
        // differ, which a uniform fill would not give the filter to work on.
        source.directPointer->GetPointer()[i] = static_cast<uint8_t>(i * 7);
    }
    const YuvData destination = Frame(40, 30, 0);
    ASSERT_TRUE(YuvUtilities::TryScaleYuvFrame(source, destination));
    std::vector<uint8_t> expected(destination.directPointer->GetLength());
    // The destination planes take 40 * 30 = 1200 and twice 20 * 15 = 300 bytes, hence the offsets
    // 1200 and 1500. I420Scale returns 0 on success.
    ASSERT_EQ(
        libyuv::I420Scale(Plane(source, 0), 64, Plane(source, 1), 32, Plane(source, 2), 32, 64, 48, expected.data(), 40,
                          expected.data() + 1200, 20, expected.data() + 1500, 20, 40, 30, libyuv::kFilterBilinear),
        0);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), destination.directPointer->GetPointer()));

    YuvData nv12 = Frame(40, 30, 9);
    nv12.mediaProtocol = pipeline::MediaProtocol::kNv12;
    EXPECT_FALSE(YuvUtilities::TryScaleYuvFrame(source, nv12));
    EXPECT_EQ(nv12.directPointer->GetPointer()[0], 9);
    // A frame whose memory is shorter than its layout is refused, never read past its end.
    YuvData shortFrame = Frame(8, 8, 0);
    // The buffer keeps the 96 bytes of an 8x8 frame while both layout fields claim 64x48, which
    // needs 4608, so only the length check can tell.
    shortFrame.dimensions = {64, 48};
    shortFrame.planeDimensions = source.planeDimensions;
    EXPECT_FALSE(YuvUtilities::TryScaleYuvFrame(shortFrame, destination));
}

TEST_F(YuvUtilitiesTest, ReusesScratchMemoryThatIsLargeEnough) {
    const YuvData big = Frame(64, 64, 0);
    // A 32x32 frame needs 1536 bytes: the 6144 of the 64x64 frame are enough to be taken over, the
    // 96 of the 8x8 frame below are not.
    EXPECT_EQ(YuvData(Dimensions{32, 32}, bufferFactory_, big.directPointer).directPointer, big.directPointer);
    const YuvData small = Frame(8, 8, 0);
    EXPECT_NE(YuvData(Dimensions{32, 32}, bufferFactory_, small.directPointer).directPointer, small.directPointer);
    EXPECT_GE(YuvData(Dimensions{32, 32}, bufferFactory_, nullptr).directPointer->GetLength(), 32u * 32 * 3 / 2);
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
