#include "FrameCheck.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Media/Video/DrawingPrimitiveFactory.h"
#include "Media/Video/StrobeVideoPayloadProvider.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin {
namespace examples {
namespace {

constexpr size_t kFrameCheckTestWidth = 320;
constexpr size_t kFrameCheckTestHeight = 240;
// 15 frames a second, as the synthetic camera sends them.
constexpr int64_t kFrameCheckTestDuration = 66667;
// Capture to arrival of every frame.
constexpr int64_t kFrameCheckTestLatency = 5000;

// The synthetic camera's pictures, made the way the camera makes them.
std::vector<std::string> SourcePictures(size_t count) {
    media::video::StrobeVideoPayloadProvider strobe(
        pipeline::video::Dimensions{kFrameCheckTestWidth, kFrameCheckTestHeight},
        pipeline::MediaDurationConverter::ToMediaDurationRational(pipeline::FramesPerSecond::from_value(15)),
        pipeline::PayloadIdentifier(1), std::make_shared<media::video::DrawingPrimitiveFactory>(),
        std::make_shared<pipeline::PayloadFactory>(), std::make_shared<memory::BufferFactory>(),
        std::make_shared<environment::TimeProvider>());
    std::vector<std::string> pictures;
    for (size_t n = 0; n < count; ++n) {
        pictures.push_back(memory::BufferUtilities::BufferToString(strobe.GetNextFrame()->GetMediaData()));
    }
    return pictures;
}

FrameCheck::Image ImageOf(const std::string& picture, bool hasTime, int64_t microseconds) {
    FrameCheck::Image image;
    image.pixelFormat = 0x79343230;  // 'y420'
    image.width = kFrameCheckTestWidth;
    image.height = kFrameCheckTestHeight;
    const size_t sizes[] = {kFrameCheckTestWidth, kFrameCheckTestWidth / 2, kFrameCheckTestWidth / 2};
    const size_t rows[] = {kFrameCheckTestHeight, kFrameCheckTestHeight / 2, kFrameCheckTestHeight / 2};
    size_t offset = 0;
    for (size_t plane = 0; plane < 3; ++plane) {
        FrameCheck::Image::Plane made;
        made.bytesPerRow = sizes[plane];
        made.rows = rows[plane];
        const size_t size = sizes[plane] * rows[plane];
        made.bytes.assign(picture.begin() + static_cast<std::ptrdiff_t>(offset),
                          picture.begin() + static_cast<std::ptrdiff_t>(offset + size));
        offset += size;
        image.planes.push_back(std::move(made));
    }
    image.hasPresentationTime = hasTime;
    image.presentationTimeMicroseconds = microseconds;
    return image;
}

// A rendered frame: the source picture it shows, and the time stamp the receiver gave it.
struct Rendered {
    std::string picture;
    size_t source = 0;
    bool hasTime = true;
    int64_t presentationMicroseconds = 0;
};

struct FrameCheckCase {
    const char* name;
    // The frames rendered, made from the source frame numbers: stamps follow the numbers unless changed.
    std::vector<size_t> sources;
    // Changes the frames before they are handed over.
    void (*change)(std::vector<Rendered>* frames, const std::vector<std::string>& pictures);
    size_t matched;
};

void FrameCheckTestUnchanged(std::vector<Rendered>*, const std::vector<std::string>&) {}

// Frame 12 shows a picture from 2 s later, within no window of the search.
void FrameCheckTestWrongPicture(std::vector<Rendered>* frames, const std::vector<std::string>& pictures) {
    (*frames)[12].picture = pictures[(*frames)[12].source + 30];
}

// Frames 12 and 20 are damaged: a band of noise across the whole picture, as a broken decode leaves.
void FrameCheckTestDamaged(std::vector<Rendered>* frames, const std::vector<std::string>&) {
    for (size_t index : {12, 20}) {
        std::string& picture = (*frames)[index].picture;
        uint32_t state = 12345;
        for (size_t byte = 0; byte < picture.size(); byte += 2) {
            state = state * 1103515245 + 12345;
            picture[byte] = static_cast<char>(state >> 24);
        }
    }
}

// The receiver's time stamps jump by 5 frame durations half way, as a playout change makes them.
void FrameCheckTestStampsJump(std::vector<Rendered>* frames, const std::vector<std::string>&) {
    for (size_t index = frames->size() / 2; index < frames->size(); ++index) {
        (*frames)[index].presentationMicroseconds += 5 * kFrameCheckTestDuration;
    }
}

void FrameCheckTestNoStamps(std::vector<Rendered>* frames, const std::vector<std::string>&) {
    for (auto& frame : *frames) {
        frame.hasTime = false;
    }
}

// The picture shown one frame before its stamp says (stamps one step ahead from frame 10 on).
void FrameCheckTestStampsAhead(std::vector<Rendered>* frames, const std::vector<std::string>&) {
    for (size_t index = 10; index < frames->size(); ++index) {
        (*frames)[index].presentationMicroseconds += kFrameCheckTestDuration;
    }
}

std::vector<size_t> FrameCheckTestRange(size_t first, size_t count, size_t step = 1) {
    std::vector<size_t> numbers;
    for (size_t index = 0; index < count; ++index) {
        numbers.push_back(first + index * step);
    }
    return numbers;
}

std::vector<size_t> FrameCheckTestWithGaps() {
    // 1 s of frames, then 3 sources left out, then one of every two, then 14 left out.
    std::vector<size_t> numbers = FrameCheckTestRange(0, 15);
    for (size_t n : FrameCheckTestRange(18, 10, 2)) {
        numbers.push_back(n);
    }
    for (size_t n : FrameCheckTestRange(51, 10)) {
        numbers.push_back(n);
    }
    return numbers;
}

// The frame check against frames rendered from the camera's pictures: each frame is matched to its own
// picture, whichever its time stamp says, and a frame that shows no picture of its window is not matched.
TEST(FrameCheckTest, MatchesEachFrameToItsSourcePicture) {
    const std::vector<std::string> pictures = SourcePictures(120);
    const FrameCheckCase cases[] = {
        {"in order", FrameCheckTestRange(0, 40), &FrameCheckTestUnchanged, 40},
        {"starting later", FrameCheckTestRange(7, 40), &FrameCheckTestUnchanged, 40},
        {"sources left out", FrameCheckTestWithGaps(), &FrameCheckTestUnchanged, 35},
        {"a wrong picture", FrameCheckTestRange(0, 40), &FrameCheckTestWrongPicture, 39},
        {"damaged pictures", FrameCheckTestRange(0, 40), &FrameCheckTestDamaged, 38},
        {"time stamps jump", FrameCheckTestRange(0, 40), &FrameCheckTestStampsJump, 40},
        {"time stamps a step ahead", FrameCheckTestRange(0, 40), &FrameCheckTestStampsAhead, 40},
        {"no time stamps", FrameCheckTestRange(0, 40), &FrameCheckTestNoStamps, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Rendered> frames;
        for (size_t n : c.sources) {
            // The receiver's clock runs 1 s ahead of the sender's.
            frames.push_back(
                Rendered{pictures[n], n, true, 1000000 + static_cast<int64_t>(n) * kFrameCheckTestDuration});
        }
        c.change(&frames, pictures);
        FrameCheck check;
        // The camera's first frames: source frame 0 captured at 0 on the steady clock.
        for (size_t n = 0; n < 8; ++n) {
            check.AddCaptured(ImageOf(pictures[n], true, static_cast<int64_t>(n) * kFrameCheckTestDuration));
        }
        for (size_t index = 0; index < frames.size(); ++index) {
            const auto& frame = frames[index];
            check.Queue(ImageOf(frame.picture, frame.hasTime, frame.presentationMicroseconds),
                        static_cast<int64_t>(frame.source) * kFrameCheckTestDuration + kFrameCheckTestLatency);
            if (index % 5 == 4) {
                check.Process();
            }
        }
        check.Finish();
        EXPECT_EQ(check.Received(), frames.size());
        EXPECT_EQ(check.Matched(), c.matched);
        // Every matched frame is dated by its own source picture.
        EXPECT_NEAR(check.CaptureToRenderMilliseconds(50), kFrameCheckTestLatency / 1000.0, 0.01);
        EXPECT_NEAR(check.CaptureToRenderMilliseconds(95), kFrameCheckTestLatency / 1000.0, 0.01);
        if (c.matched == frames.size()) {
            EXPECT_EQ(check.MeanPsnr(), 100);
        } else {
            EXPECT_LT(check.MeanPsnr(), 100);
        }
    }
}

// Frames of another size than the first ones are counted but never compared.
TEST(FrameCheckTest, CountsFramesOfAnotherSizeWithoutMatchingThem) {
    const std::vector<std::string> pictures = SourcePictures(12);
    FrameCheck check;
    for (size_t n = 0; n < 10; ++n) {
        check.Queue(ImageOf(pictures[n], true, static_cast<int64_t>(n) * kFrameCheckTestDuration), 0);
    }
    FrameCheck::Image other = ImageOf(pictures[10], true, 10 * kFrameCheckTestDuration);
    other.width /= 2;
    check.Queue(std::move(other), 0);
    check.Finish();
    EXPECT_EQ(check.Received(), 11u);
    EXPECT_EQ(check.Matched(), 10u);
    // No captured frame dates the source frames.
    EXPECT_EQ(check.CaptureToRenderMilliseconds(50), 0);
}

}  // namespace
}  // namespace examples
}  // namespace tavrin
