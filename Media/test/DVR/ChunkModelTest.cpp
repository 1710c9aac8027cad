/*
 * Pins down the value types of chunk handling: how a manifest prints, how it derives a chunk's
 * duration and offset from its list of durations, how the DVR type prints, and what a failed chunk
 * reports. Offsets are relative to a manifest's start time, so moving a failed chunk to another
 * manifest has to recompute its offset to keep the same absolute start. The tests build their
 * manifests directly and need no fixture or shared state.
 */
#include <chrono>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <boost/date_time/posix_time/posix_time.hpp>

#include "Media/DVR/ChunkServerManifest.h"
#include "Media/DVR/DvrType.h"
#include "Media/DVR/FailedChunk.h"
#include "Media/DVR/ILocalFileChunk.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;

// Goes through the IPrintable interface, so the tests compare exactly the text that Print writes
// to the stream.
std::string Printed(const system::IPrintable& printable) {
    std::ostringstream stream;
    printable.Print(&stream);
    return stream.str();
}

// Builds a video-only manifest with bandwidth, frame rate and resolution unset, leaving the index
// range, durations and start time as the values a test varies.
std::shared_ptr<const ChunkServerManifest> MakeManifest(std::pair<uint64_t, uint64_t> range,
                                                        boost::optional<std::vector<microseconds>> durations,
                                                        boost::optional<boost::posix_time::ptime> start) {
    return std::make_shared<const ChunkServerManifest>(std::vector<pipeline::MediaType>{pipeline::MediaType::kVideo},
                                                       range, std::move(durations), start, boost::none, boost::none,
                                                       boost::none);
}

TEST(ChunkServerManifestTest, PrintsEveryField) {
    // Durations print in microseconds whatever unit they were built from, so 2 s becomes
    // 2000000us, and the frame rate 30.0 prints without decimals.
    const ChunkServerManifest manifest({pipeline::MediaType::kVideo, pipeline::MediaType::kAudio}, {100, 102},
                                       std::vector<microseconds>{seconds(2), seconds(2), microseconds(1500000)},
                                       boost::none, 800000, 30.0, 720);
    EXPECT_EQ(Printed(manifest),
              "ChunkServerManifest[mediaTypes={video, audio}, chunkIndexRange={100-102}, chunkDurations={2000000us, "
              "2000000us, 1500000us}, startUniversalTime=N/A, averageBandwidth=800000, frameRate=30, resolution=720]");

    // Unset optionals print as N/A, while an empty list of media types prints as empty braces.
    const ChunkServerManifest bare({}, {0, 0}, boost::none, boost::none, boost::none, boost::none, boost::none);
    EXPECT_EQ(Printed(bare),
              "ChunkServerManifest[mediaTypes={}, chunkIndexRange={0-0}, chunkDurations=N/A, "
              "startUniversalTime=N/A, averageBandwidth=N/A, frameRate=N/A, resolution=N/A]");

    // The 42 microseconds check that the fraction keeps its leading zeros, and 2.5 that a
    // fractional frame rate is not rounded.
    const ChunkServerManifest started({pipeline::MediaType::kAudio}, {3, 3}, std::vector<microseconds>{seconds(1)},
                                      boost::posix_time::time_from_string("2026-12-31 23:59:58.000042"), boost::none,
                                      2.5, boost::none);
    EXPECT_EQ(Printed(started),
              "ChunkServerManifest[mediaTypes={audio}, chunkIndexRange={3-3}, chunkDurations={1000000us}, "
              "startUniversalTime=2026-12-31T23:59:58.000042Z, averageBandwidth=N/A, frameRate=2.5, "
              "resolution=N/A]");
}

TEST(ChunkServerManifestTest, PrintsAtMostTenDurations) {
    struct Case {
        size_t count;
        bool ellipsis;
    };
    for (const Case& c : {Case{10, false}, Case{11, true}}) {
        std::vector<microseconds> durations;
        for (size_t i = 0; i < c.count; ++i) {
            // Durations run 1us, 2us and so on, so each value names its position: 10us is the
            // tenth entry and 11us can appear only if an eleventh is printed.
            durations.emplace_back(i + 1);
        }
        const auto printed = Printed(*MakeManifest({0, c.count - 1}, durations, boost::none));
        EXPECT_NE(printed.find("10us"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("11us"), std::string::npos) << printed;
        // The ellipsis marks left-out entries, so exactly ten durations must print without it.
        EXPECT_EQ(printed.find("10us, ...}") != std::string::npos, c.ellipsis) << printed;
    }
}

TEST(ChunkServerManifestTest, DurationAndOffsetOfAChunk) {
    const auto manifest =
        MakeManifest({100, 102}, std::vector<microseconds>{seconds(2), seconds(3), seconds(4)}, boost::none);
    struct Case {
        uint64_t index;
        microseconds duration;
        microseconds offset;
    };
    // An offset is the sum of the durations before the index: for 102 it is 2 + 3 = 5 s. Outside
    // the range the duration is 0, and the offset stops at the nearer end: 0 s for 99, and 2 + 3 +
    // 4 = 9 s for 103.
    for (const Case& c :
         {Case{100, seconds(2), seconds(0)}, Case{101, seconds(3), seconds(2)}, Case{102, seconds(4), seconds(5)},
          Case{99, seconds(0), seconds(0)}, Case{103, seconds(0), seconds(9)}}) {
        EXPECT_EQ(manifest->GetChunkDuration(c.index), c.duration) << c.index;
        EXPECT_EQ(manifest->GetOffsetToStart(c.index), c.offset) << c.index;
    }
    // A server's manifest may list fewer durations than indices: the missing ones count as 0.
    const auto short_ = MakeManifest({0, 4}, std::vector<microseconds>{seconds(1), seconds(1)}, boost::none);
    EXPECT_EQ(short_->GetChunkDuration(3), seconds(0));
    // Only indices 0 and 1 have a duration, so the offset of 4 is 1 + 1 + 0 + 0 = 2 s.
    EXPECT_EQ(short_->GetOffsetToStart(4), seconds(2));
    // With no duration list at all, every term of the sum is missing and the offset is 0.
    EXPECT_EQ(MakeManifest({5, 9}, boost::none, boost::none)->GetOffsetToStart(7), seconds(0));
}

TEST(DvrTypeTest, Prints) {
    std::ostringstream stream;
    // The cast makes a value that matches neither name, which must print as its number inside a
    // marker rather than as nothing.
    stream << DvrType::live << " " << DvrType::vod << " " << static_cast<DvrType>(2);
    EXPECT_EQ(stream.str(), "live vod [Unknown tavrin::media::dvr::DvrType=2]");
}

TEST(FailedChunkTest, ReportsItsFailureAndNoBytes) {
    const auto manifest = MakeManifest({7, 7}, std::vector<microseconds>{seconds(2)}, boost::none);
    // Held through the IChunk interface, as the cast at the end has to find out the concrete type
    // at run time.
    const std::shared_ptr<const IChunk> chunk =
        std::make_shared<FailedChunk>(seconds(2), 7, seconds(0), manifest, MediaStatus::Timeout);
    EXPECT_EQ(chunk->GetStatus(), MediaStatus::Timeout);
    EXPECT_EQ(chunk->GetSizeInBytes(), 0u);
    EXPECT_EQ(chunk->GetIndex(), 7u);
    EXPECT_EQ(chunk->GetDuration(), seconds(2));
    EXPECT_EQ(chunk->GetManifest(), manifest);
    // The null result shows that a failed chunk does not pass for one backed by a local file.
    EXPECT_EQ(std::dynamic_pointer_cast<const ILocalFileChunk>(chunk), nullptr);
}

TEST(FailedChunkTest, UpdateManifestKeepsTheAbsoluteStart) {
    const auto start = boost::posix_time::time_from_string("2027-01-01 10:00:00");
    const auto old = MakeManifest({1, 3}, boost::none, start);
    // The absolute start is 10:00:00 + 6 s = 10:00:06, and the first two cases below must preserve
    // it.
    const FailedChunk chunk(seconds(2), 2, seconds(6), old, MediaStatus::Failed);
    struct Case {
        boost::optional<boost::posix_time::ptime> newStart;
        microseconds offset;
    };
    // A manifest starting at 09:59:56 needs an offset of 10 s to reach 10:00:06, and one starting
    // at 10:00:04 needs 2 s. Without a new start there is nothing to convert against, so the 6 s
    // stay.
    for (const Case& c : {Case{start - boost::posix_time::seconds(4), seconds(10)},
                          Case{start + boost::posix_time::seconds(4), seconds(2)}, Case{boost::none, seconds(6)}}) {
        const auto moved = MakeManifest({0, 5}, boost::none, c.newStart);
        const auto updated = chunk.UpdateManifest(moved);
        EXPECT_EQ(updated->GetOffsetToStart(), c.offset);
        EXPECT_EQ(updated->GetManifest(), moved);
        EXPECT_EQ(updated->GetIndex(), 2u);
        EXPECT_EQ(updated->GetDuration(), seconds(2));
        EXPECT_EQ(updated->GetStatus(), MediaStatus::Failed);
    }
    // The chunk it is called on is unchanged.
    EXPECT_EQ(chunk.GetOffsetToStart(), seconds(6));
    EXPECT_EQ(chunk.GetManifest(), old);
    // A manifest without a start time leaves the offset as it is, either way round.
    const FailedChunk unanchored(seconds(1), 1, seconds(3), MakeManifest({1, 1}, boost::none, boost::none),
                                 MediaStatus::Failed);
    // Here the old manifest is the one without a start time; the new one has it, yet the offset of
    // 3 s is still kept.
    EXPECT_EQ(unanchored.UpdateManifest(old)->GetOffsetToStart(), seconds(3));
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
