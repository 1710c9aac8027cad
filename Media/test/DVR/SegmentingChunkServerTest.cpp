/*
 * Tests how SegmentingChunkServer narrows a wrapped server's manifest to a window set by a start
 * time and an optional duration, rounded out to whole chunks. The scripted server publishes source
 * manifests and durations_ pushes window lengths, while subscribers collect the segmented
 * manifests, chunks and errors that come out. The cases cover the window's edges, manifests that
 * cannot be cut, changes of duration or source, and the chunk requests that depend on the
 * segmented range. Checks directly follow the pushes, so delivery has to be synchronous.
 */
#include "ChunkMachineryTestDoubles.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/DVR/SegmentingChunkServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

using std::chrono::microseconds;
using std::chrono::seconds;
using SegmentingTestDuration = boost::optional<microseconds>;

class SegmentingChunkServerTest : public ::testing::Test {
protected:
    // The table tests call this again for each case, to replace the wrapped server and the
    // durations and so drop values kept from the case before. The first duration is empty, meaning
    // no limit, until a test pushes one.
    void SetUp() override {
        wrapped_ = std::make_shared<test::ChunkMachineryScriptedServer>(services_);
        durations_ = services_.observableFactory->CreateBehaviorSubject<SegmentingTestDuration, std::exception>(
            SegmentingTestDuration());
    }

    // Takes wrapped_ and durations_ as they are now, so it must follow SetUp and be called again
    // after each further SetUp.
    std::shared_ptr<IChunkServer> Create(const char* start) {
        return SegmentingChunkServer::CreateSegmentingChunkServer(wrapped_, test::ChunkMachineryTime(start), durations_,
                                                                  services_.observableFactory,
                                                                  services_.disposableFactory, services_.logger);
    }

    // Collects everything a manifest subscription delivers, in order of arrival.
    struct Seen {
        std::vector<std::shared_ptr<const ChunkServerManifest>> manifests;
        std::vector<MediaStatus> errors;
    };

    // The callbacks keep the raw pointer, so seen must outlive the subscription. The tests declare
    // it first, so that it is destroyed last.
    std::unique_ptr<disposable::IDisposable> Watch(const std::shared_ptr<IChunkServer>& server, Seen* seen) {
        return server->GetManifest()->Subscribe(IChunkServer::ManifestObservable::SubscriberType(
            [seen](const std::shared_ptr<const ChunkServerManifest>& m) { seen->manifests.push_back(m); }, [] {},
            [seen](const MediaStatus& s) { seen->errors.push_back(s); }));
    }

    test::ChunkMachineryServices services_;
    std::shared_ptr<test::ChunkMachineryScriptedServer> wrapped_;
    std::shared_ptr<observable::ISubject<SegmentingTestDuration, std::exception>> durations_;
};

TEST_F(SegmentingChunkServerTest, SegmentsTheWindowRoundedOutToWholeChunks) {
    struct Case {
        const char* name;
        const char* start;
        // Empty means that the window runs to the source's last index.
        SegmentingTestDuration duration;
        uint64_t first;
        uint64_t last;
        // The start of the first chunk kept, which can be earlier than the requested start.
        const char* segmentedStart;
    };
    // Source: indices 100 to 103, 4 s each, from 10:00:00.
    for (const Case& c : {
             // Chunk 101 covers 10:00:04 to 10:00:08 and chunk 102 runs to 10:00:12. A window of 6
             // s from 10:00:05 ends at 10:00:11, so it touches both, and the segmented start moves
             // back to 10:00:04. In the cases below, a chunk that ends just where the window
             // starts is left out, except at the source's end, 10:00:16, where no later chunk
             // exists. A window ending at 10:00:08 does not take in chunk 102, and a negative
             // duration still keeps the chunk holding the start.
             Case{"worked example", "10:00:05", SegmentingTestDuration(seconds(6)), 101, 102, "10:00:04"},
             Case{"no duration runs to the last index", "10:00:05", SegmentingTestDuration(), 101, 103, "10:00:04"},
             Case{"start at the source's start", "10:00:00", SegmentingTestDuration(seconds(1)), 100, 100, "10:00:00"},
             Case{"start at a boundary drops the chunk ending there", "10:00:08", SegmentingTestDuration(), 102, 103,
                  "10:00:08"},
             Case{"window end at a chunk end", "10:00:04", SegmentingTestDuration(seconds(4)), 101, 101, "10:00:04"},
             Case{"zero duration keeps one chunk", "10:00:05", SegmentingTestDuration(seconds(0)), 101, 101,
                  "10:00:04"},
             Case{"negative duration keeps one chunk", "10:00:05", SegmentingTestDuration(seconds(-3)), 101, 101,
                  "10:00:04"},
             Case{"duration beyond the source", "10:00:05", SegmentingTestDuration(seconds(100)), 101, 103, "10:00:04"},
             Case{"start at the source's end is held by its last chunk", "10:00:16", SegmentingTestDuration(seconds(0)),
                  103, 103, "10:00:12"},
         }) {
        SetUp();
        // Duration and manifest are both in place before Watch subscribes, so exactly one
        // manifest, the latest, is expected.
        durations_->OnNext(c.duration);
        const auto server = Create(c.start);
        wrapped_->PublishManifest(test::MakeChunkMachineryManifest(100, 103, seconds(4)));
        Seen seen;
        const auto subscription = Watch(server, &seen);
        ASSERT_EQ(seen.manifests.size(), 1u) << c.name;
        const auto& m = *seen.manifests.back();
        EXPECT_EQ(m.chunkIndexRange, std::make_pair(c.first, c.last)) << c.name;
        EXPECT_EQ(m.startUniversalTime, test::ChunkMachineryTime(c.segmentedStart)) << c.name;
        ASSERT_TRUE(m.chunkDurations) << c.name;
        // The durations are cut along with the range: indices 101 to 102 leave 102 - 101 + 1 = 2
        // entries.
        EXPECT_EQ(m.chunkDurations->size(), c.last - c.first + 1) << c.name;
        EXPECT_EQ(m.mediaTypes.size(), 2u) << c.name;
    }
}

TEST_F(SegmentingChunkServerTest, ManifestsThatCannotBeSegmentedFailWithSettingNotSupported) {
    struct Case {
        const char* name;
        std::shared_ptr<const ChunkServerManifest> manifest;
        const char* start;
        // A fragment of the expected log message, which tells apart causes that share one status.
        const char* warning;
    };
    // The explicit none takes away the start time, without which the chunks cannot be placed on
    // the clock.
    const auto noStart = test::MakeChunkMachineryManifest(100, 103, seconds(4), boost::none);
    // Has a start time but no durations, so the chunk boundaries are unknown.
    const auto noDurations = std::make_shared<const ChunkServerManifest>(
        std::vector<pipeline::MediaType>{}, std::make_pair(uint64_t(0), uint64_t(3)), boost::none,
        test::ChunkMachineryTime("10:00:00"), boost::none, boost::none, boost::none);
    // Two durations for the four indices 0 to 3.
    const auto tooFewDurations = std::make_shared<const ChunkServerManifest>(
        std::vector<pipeline::MediaType>{}, std::make_pair(uint64_t(0), uint64_t(3)),
        std::vector<microseconds>{seconds(4), seconds(4)}, test::ChunkMachineryTime("10:00:00"), boost::none,
        boost::none, boost::none);
    for (const Case& c : {
             // The accepted starts run from 10:00:00 to 10:00:16 inclusive, so the cases below use
             // one second before and one microsecond after. The range 5 to 4 is empty because its
             // last index is below its first.
             Case{"no start time", noStart, "10:00:05", "which is missing a start time and/or chunk duration"},
             Case{"no durations", noDurations, "10:00:05", "which is missing a start time and/or chunk duration"},
             Case{"start before the source", test::MakeChunkMachineryManifest(100, 103, seconds(4)), "09:59:59",
                  ": failed to segment a manifest ["},
             Case{"start past the source's end", test::MakeChunkMachineryManifest(100, 103, seconds(4)),
                  "10:00:16.000001", ": failed to segment a manifest ["},
             Case{"empty range", test::MakeChunkMachineryManifest(5, 4, seconds(4)), "10:00:00",
                  ": failed to segment a manifest ["},
             Case{"fewer durations than indices", tooFewDurations, "10:00:05",
                  "] chunk durations for [4] chunk indices"},
         }) {
        SetUp();
        // Must exist before the manifest is published, so that it catches the warning.
        tavrin::test::CapturingLogSink logs;
        const auto server = Create(c.start);
        wrapped_->PublishManifest(c.manifest);
        Seen seen;
        const auto subscription = Watch(server, &seen);
        EXPECT_TRUE(seen.manifests.empty()) << c.name;
        EXPECT_EQ(seen.errors, (std::vector<MediaStatus>{MediaStatus::SettingNotSupported})) << c.name;
        EXPECT_TRUE(logs.Contains(c.warning)) << c.name;

        // A chunk request fails with the same status as the manifest instead of waiting for a
        // usable one.
        std::vector<MediaStatus> chunkErrors;
        const auto chunk = server->GetChunk(1, {})->Subscribe(IChunkServer::ChunkObservable::SubscriberType(
            [](const std::shared_ptr<const IChunk>&) {}, [] {},
            [&chunkErrors](const MediaStatus& s) { chunkErrors.push_back(s); }));
        EXPECT_EQ(chunkErrors, (std::vector<MediaStatus>{MediaStatus::SettingNotSupported})) << c.name;
    }
}

TEST_F(SegmentingChunkServerTest, ANewDurationMovesOnlyTheEndAndANewManifestIsSegmentedWithTheCurrentDuration) {
    durations_->OnNext(SegmentingTestDuration(seconds(6)));
    const auto server = Create("10:00:05");
    wrapped_->PublishManifest(test::MakeChunkMachineryManifest(100, 103, seconds(4)));
    Seen seen;
    const auto subscription = Watch(server, &seen);
    // The window now ends at 10:00:06, inside chunk 101, so the last index drops from 102 to 101
    // while the first index and the start time stay.
    durations_->OnNext(SegmentingTestDuration(seconds(1)));
    ASSERT_EQ(seen.manifests.size(), 2u);
    EXPECT_EQ(seen.manifests.back()->chunkIndexRange, std::make_pair(uint64_t(101), uint64_t(101)));
    EXPECT_EQ(seen.manifests.back()->startUniversalTime, test::ChunkMachineryTime("10:00:04"));
    // Lifting the limit before the new source arrives shows that the current duration is applied:
    // the range runs to the new last index, 106, and still begins at 101.
    durations_->OnNext(SegmentingTestDuration());
    wrapped_->PublishManifest(test::MakeChunkMachineryManifest(100, 106, seconds(4)));
    EXPECT_EQ(seen.manifests.back()->chunkIndexRange, std::make_pair(uint64_t(101), uint64_t(106)));
}

TEST_F(SegmentingChunkServerTest, ChunksInsideTheWindowComeFromTheWrappedServerBoundToTheSegmentedManifest) {
    tavrin::test::CapturingLogSink logs;
    durations_->OnNext(SegmentingTestDuration(seconds(6)));
    const auto server = Create("10:00:05");
    // Before any segmented manifest a chunk request waits.
    std::vector<std::shared_ptr<const IChunk>> early;
    // Asks for a chunk while the wrapped server has published nothing. The request must be held
    // back, so the wrapped server has not seen an index yet.
    const auto waiting = server->GetChunk(101, {})->Subscribe(IChunkServer::ChunkObservable::SubscriberType(
        [&early](const std::shared_ptr<const IChunk>& chunk) { early.push_back(chunk); }));
    EXPECT_TRUE(wrapped_->RequestedIndices().empty());
    wrapped_->PublishManifest(test::MakeChunkMachineryManifest(100, 103, seconds(4)));
    // The manifest releases the waiting request. The index passes through unchanged, because
    // segmenting narrows the range without renumbering it.
    ASSERT_EQ(wrapped_->RequestedIndices(), (std::vector<uint64_t>{101}));
    ASSERT_TRUE(wrapped_->Answer(101));
    ASSERT_EQ(early.size(), 1u);
    EXPECT_EQ(early[0]->GetIndex(), 101u);
    // The chunk carries the segmented range 101 to 102, not the source's 100 to 103.
    EXPECT_EQ(early[0]->GetManifest()->chunkIndexRange, std::make_pair(uint64_t(101), uint64_t(102)));
    // Offset 4 s from 10:00:00 becomes 0 from the segmented start 10:00:04.
    EXPECT_EQ(early[0]->GetOffsetToStart(), microseconds(0));

    struct Case {
        uint64_t index;
        bool inside;
    };
    // 100 and 103 exist in the source but lie just outside the window on either side; 102 is its
    // last index and still valid.
    for (const Case& c : {Case{100, false}, Case{102, true}, Case{103, false}}) {
        std::vector<MediaStatus> errors;
        const auto subscription = server->GetChunk(c.index, {})
                                      ->Subscribe(IChunkServer::ChunkObservable::SubscriberType(
                                          [](const std::shared_ptr<const IChunk>&) {}, [] {},
                                          [&errors](const MediaStatus& s) { errors.push_back(s); }));
        // The request for 102 is never answered here, so the absence of an error is what shows
        // that it was accepted.
        EXPECT_EQ(errors.empty(), c.inside) << c.index;
        if (!c.inside) {
            // The message has to name the segmented range, not the source's, and the index as
            // requested.
            std::ostringstream expected;
            expected << ": attempting to access non-existent chunk index [" << c.index
                     << "]. Valid index range is [101..102]";
            EXPECT_TRUE(logs.Contains(expected.str())) << c.index;
        }
    }
}

TEST_F(SegmentingChunkServerTest, AFailingDurationObservableChangesNothingButTheLog) {
    // Set up before the failure below, so that the debug assertion it raises is collected and can
    // be counted.
    tavrin::test::ExpectedDebugAssertions expected;
    durations_->OnNext(SegmentingTestDuration(seconds(6)));
    const auto server = Create("10:00:05");
    wrapped_->PublishManifest(test::MakeChunkMachineryManifest(100, 103, seconds(4)));
    // Fails after a duration of 6 s and a manifest have already arrived, so there is a window to
    // preserve.
    durations_->OnError(std::runtime_error("boom"));
    EXPECT_EQ(expected.CountContaining("Segment duration observable is never expected to fail. Got exception: "), 1u);
    Seen seen;
    const auto subscription = Watch(server, &seen);
    // A subscriber that comes after the failure still gets the window made with the last good
    // duration: 6 s from 10:00:05 gives 101 to 102.
    ASSERT_EQ(seen.manifests.size(), 1u);
    EXPECT_EQ(seen.manifests[0]->chunkIndexRange, std::make_pair(uint64_t(101), uint64_t(102)));
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
