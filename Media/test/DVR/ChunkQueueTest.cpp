/*
 * Exercises the chunk queue and the window checks for chunks. Chunks are placed on a clock by
 * their manifest's start plus their offset, and both the window checks and the queue's trimming
 * work from that position. The fixture subscribes to the queue's total of queued media and, on
 * request, to each entry's removal signal, and logs both, so the tests can compare what was
 * published and in what order. Entries taken from the queue stay usable after their removal, which
 * the replacement test relies on.
 */
#include "ChunkMachineryTestDoubles.h"
#include "Media/DVR/ChunkQueue.h"
#include "Media/DVR/ChunkUtilities.h"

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

// A chunk from `start` lasting `duration`, on a manifest starting at 10:00:00 (or without a start time).
std::shared_ptr<const IChunk> ChunkQueueChunk(uint64_t index, const char* start, microseconds duration,
                                              bool withStartTime = true, uint64_t bandwidth = 500000) {
    // All manifests start at 10:00:00, and the offset is the distance from there, so a chunk
    // starting at 09:59:58 gets an offset of -2 s.
    const auto base = test::ChunkMachineryTime("10:00:00");
    // The list has 101 entries to cover indices 0 to 100. Its 2 s apply to the manifest only; the
    // chunk carries its own duration and offset, which may differ.
    const auto manifest = std::make_shared<const ChunkServerManifest>(
        std::vector<pipeline::MediaType>{pipeline::MediaType::kVideo}, std::make_pair(uint64_t(0), uint64_t(100)),
        std::vector<microseconds>(101, seconds(2)),
        withStartTime ? boost::optional<boost::posix_time::ptime>(base) : boost::none, bandwidth, 30.0, 720);
    const auto offset = microseconds((test::ChunkMachineryTime(start) - base).total_microseconds());
    return std::make_shared<test::ChunkMachineryTestChunk>(index, duration, offset, manifest);
}

ChunkWithSectionInfo ChunkQueueInfo(const std::shared_ptr<const IChunk>& chunk) {
    return ChunkWithSectionInfo{ChunkWithInfo{chunk, microseconds(0), false}, test::ChunkMachineryTime("10:00:00"),
                                nullptr};
}

// The window is half open: it includes its start and excludes its end. A chunk is within it if
// some of its media overlaps, and covers the end if it reaches or lies past 10:00:30.
TEST(ChunkUtilitiesTest, ChunksAgainstAThirtySecondWindowFromTenOClock) {
    const auto start = test::ChunkMachineryTime("10:00:00");
    const boost::optional<microseconds> window = microseconds(seconds(30));
    struct Case {
        const char* name;
        std::shared_ptr<const IChunk> chunk;
        boost::optional<microseconds> duration;
        bool within;
        bool coversEnd;
    };
    // A chunk from 09:59:58 lasting 2 s only touches the start, so it is outside, while 4 s
    // reaches 10:00:02 and overlaps. One starting at 10:00:30 is outside but covers the end. From
    // 10:00:28, 2 s covers the end and one microsecond less does not. An open window has no end to
    // cover, and a chunk without a start time cannot be placed, so it fails both checks.
    for (const Case& c : {
             Case{"ends at the start", ChunkQueueChunk(0, "09:59:58", seconds(2)), window, false, false},
             Case{"overlaps the start", ChunkQueueChunk(0, "09:59:58", seconds(4)), window, true, false},
             Case{"starts at the end", ChunkQueueChunk(0, "10:00:30", seconds(2)), window, false, true},
             Case{"ends at the end", ChunkQueueChunk(0, "10:00:28", seconds(2)), window, true, true},
             Case{"ends just before the end", ChunkQueueChunk(0, "10:00:28", microseconds(1999999)), window, true,
                  false},
             Case{"zero duration at the start", ChunkQueueChunk(0, "10:00:00", seconds(0)), window, false, false},
             Case{"no window end", ChunkQueueChunk(0, "11:00:00", seconds(2)), boost::none, true, false},
             Case{"no manifest start time", ChunkQueueChunk(0, "10:00:10", seconds(2), false), window, false, false},
         }) {
        EXPECT_EQ(ChunkUtilities::DoesChunkFallWithinSegment(c.chunk, start, c.duration), c.within) << c.name;
        EXPECT_EQ(ChunkUtilities::DoesChunkCoverEndOfSegment(c.chunk, start, c.duration), c.coversEnd) << c.name;
    }
}

class ChunkQueueTest : public ::testing::Test {
protected:
    // Also called by hand to give each case of a table a new queue. The subscriptions go first, so
    // the previous queue can no longer write to the logs once they are cleared.
    void SetUp() override {
        removalSubscriptions_.clear();
        subscription_.reset();
        amounts_.clear();
        removals_.clear();
        queue_ = std::make_shared<ChunkQueue>(services_.observableFactory);
        // The log starts with the amount of the empty queue, 0, before any chunk is added; the
        // expected lists below include that entry.
        subscription_ =
            queue_->GetAmountOfQueuedDataObservable()->Subscribe(ChunkQueue::DurationObservable::SubscriberType(
                [this](const microseconds& amount) { amounts_.push_back(amount); }));
    }

    // Logs the index of each watched entry when it is removed. It covers only the entries passed
    // in, so call it after adding the chunks and before the step that removes them.
    std::vector<std::string> WatchRemovals(const std::vector<std::shared_ptr<const ChunkQueue::QueueEntry>>& entries) {
        for (const auto& entry : entries) {
            const auto index = entry->GetChunkWithSectionInfo().chunkWithInfo.chunk->GetIndex();
            removalSubscriptions_.push_back(entry->GetIsRemovedObservable()->Subscribe(
                observable::Subscriber<bool, MediaStatus>([this, index](const bool& removed) {
                    // The signal carries a bool, and only true means removal, so a false value
                    // must not be logged.
                    if (removed) {
                        removals_.push_back(index);
                    }
                })));
        }
        return {};
    }

    std::vector<std::shared_ptr<const ChunkQueue::QueueEntry>> All() const {
        // Accepting everything returns the entries in queue order, oldest first.
        return queue_->GetEntriesMatchingPredicate(
            [](const ChunkWithSectionInfo&, const microseconds&) { return true; });
    }

    test::ChunkMachineryServices services_;
    std::shared_ptr<ChunkQueue> queue_;
    std::vector<microseconds> amounts_;
    std::vector<uint64_t> removals_;
    // Both kinds of subscription are declared after the queue and the logs their callbacks write
    // to, so they are destroyed before them.
    std::unique_ptr<disposable::IDisposable> subscription_;
    std::vector<std::unique_ptr<disposable::IDisposable>> removalSubscriptions_;
};

TEST_F(ChunkQueueTest, AmountsFollowAddingAndPopping) {
    // Popping an empty queue returns nothing and publishes no further amount.
    EXPECT_FALSE(queue_->TryPopOldestChunk());
    EXPECT_EQ(amounts_, (std::vector<microseconds>{microseconds(0)}));
    queue_->AddChunk(ChunkQueueInfo(ChunkQueueChunk(1, "10:00:00", seconds(2))));
    queue_->AddChunk(ChunkQueueInfo(ChunkQueueChunk(2, "10:00:02", seconds(3))));
    WatchRemovals(All());
    const auto popped = queue_->TryPopOldestChunk();
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->chunkWithInfo.chunk->GetIndex(), 1u);
    // The amounts are running totals: 0, then 2, then 2 + 3 = 5, and 5 - 2 = 3 s after the pop.
    EXPECT_EQ(amounts_, (std::vector<microseconds>{microseconds(0), seconds(2), seconds(5), seconds(3)}));
    EXPECT_EQ(queue_->GetAmountOfQueuedData(), seconds(3));
    EXPECT_EQ(removals_, (std::vector<uint64_t>{1}));
    queue_->Clear();
    queue_->Clear();
    EXPECT_EQ(amounts_.back(), microseconds(0));
    // Four amounts came before and each Clear adds one, even the second on an already empty queue.
    // The removal signal differs: chunk 2 is reported only once.
    EXPECT_EQ(amounts_.size(), 6u);
    EXPECT_EQ(removals_, (std::vector<uint64_t>{1, 2}));
}

TEST_F(ChunkQueueTest, TrimsOnlyFromTheNewestEnd) {
    struct Case {
        const char* name;
        std::vector<std::shared_ptr<const IChunk>> chunks;
        bool removed;
        microseconds removedDuration;
        std::vector<uint64_t> left;
        std::vector<uint64_t> removals;
    };
    // The window: 10:00:10 for 10 s.
    for (const Case& c : {
             // Trimming works back from the newest chunk and stops at the first one inside. In the
             // first case chunk 2 is inside, so chunk 1 stays although it ended at 10:00:02. In
             // the second, chunk 2 starts exactly at the window's end, 10:00:20, which counts as
             // outside, so 2 + 3 = 5 s go.
             Case{"newest inside keeps older ones outside",
                  {ChunkQueueChunk(1, "10:00:00", seconds(2)), ChunkQueueChunk(2, "10:00:12", seconds(2))},
                  false,
                  microseconds(0),
                  {1, 2},
                  {}},
             Case{"a run outside at the end goes, oldest published first",
                  {ChunkQueueChunk(1, "10:00:12", seconds(2)), ChunkQueueChunk(2, "10:00:20", seconds(2)),
                   ChunkQueueChunk(3, "10:00:22", seconds(3))},
                  true,
                  seconds(5),
                  {1},
                  {2, 3}},
             Case{"zero-duration chunks leave silently",
                  {ChunkQueueChunk(1, "10:00:12", seconds(2)), ChunkQueueChunk(2, "10:00:30", seconds(0))},
                  false,
                  microseconds(0),
                  {1},
                  {}},
             Case{"chunks without a start time are outside",
                  {ChunkQueueChunk(1, "10:00:12", seconds(2)), ChunkQueueChunk(2, "10:00:14", seconds(2), false)},
                  true,
                  seconds(2),
                  {1},
                  {2}},
         }) {
        SetUp();
        for (const auto& chunk : c.chunks) {
            queue_->AddChunk(ChunkQueueInfo(chunk));
        }
        WatchRemovals(All());
        const auto amountsBefore = amounts_.size();
        // Starts at a value no case expects, to show that the call writes the result even when it
        // removes nothing.
        microseconds removedDuration(-1);
        // The return value tells whether any media time was removed, not whether an entry left:
        // dropping just a zero-duration chunk returns false.
        EXPECT_EQ(queue_->RemoveOutOfSegmentWindowChunks(test::ChunkMachineryTime("10:00:10"),
                                                         microseconds(seconds(10)), &removedDuration),
                  c.removed)
            << c.name;
        EXPECT_EQ(removedDuration, c.removedDuration) << c.name;
        std::vector<uint64_t> left;
        for (const auto& entry : All()) {
            left.push_back(entry->GetChunkWithSectionInfo().chunkWithInfo.chunk->GetIndex());
        }
        EXPECT_EQ(left, c.left) << c.name;
        // Removals are reported oldest first, 2 before 3, although the trimming starts from the
        // newest end. A zero-duration chunk leaves the queue without a report.
        EXPECT_EQ(removals_, c.removals) << c.name;
        // One trim publishes one new total however many chunks it drops, and none if no media time
        // went.
        EXPECT_EQ(amounts_.size(), amountsBefore + (c.removed ? 1 : 0)) << c.name;
    }
}

TEST_F(ChunkQueueTest, ThePredicateLearnsTheMediaAheadOfEachEntry) {
    queue_->AddChunk(ChunkQueueInfo(ChunkQueueChunk(1, "10:00:00", seconds(2))));
    queue_->AddChunk(ChunkQueueInfo(ChunkQueueChunk(2, "10:00:02", seconds(3))));
    queue_->AddChunk(ChunkQueueInfo(ChunkQueueChunk(3, "10:00:05", seconds(4))));
    std::vector<microseconds> ahead;
    const auto odd =
        queue_->GetEntriesMatchingPredicate([&ahead](const ChunkWithSectionInfo& info, const microseconds& duration) {
            // The predicate runs for rejected entries too, so the log has three values even though
            // only two entries match.
            ahead.push_back(duration);
            return info.chunkWithInfo.chunk->GetIndex() % 2 == 1;
        });
    // Each value is the media queued before the entry, without its own duration: 0, 2, then 2 + 3
    // = 5 s. The 4 s of the last chunk never show up.
    EXPECT_EQ(ahead, (std::vector<microseconds>{microseconds(0), seconds(2), seconds(5)}));
    ASSERT_EQ(odd.size(), 2u);
    EXPECT_EQ(odd[1]->GetChunkWithSectionInfo().chunkWithInfo.chunk->GetIndex(), 3u);
}

TEST_F(ChunkQueueTest, ReplaceKeepsTheTimelineAndTakesTheNewQuality) {
    queue_->AddChunk(ChunkQueueInfo(ChunkQueueChunk(1, "10:00:00", seconds(2))));
    queue_->AddChunk(ChunkQueueInfo(ChunkQueueChunk(2, "10:00:02", seconds(2))));
    const auto entries = All();
    const auto amountsBefore = amounts_.size();
    // Same index, start and duration as the queued chunk 2; only the bandwidth differs, 2000000
    // instead of the default 500000, so it tells the two apart.
    const auto better = ChunkQueueChunk(2, "10:00:02", seconds(2), true, 2000000);
    queue_->Replace(entries[1], better);
    const auto& replaced = entries[1]->GetChunkWithSectionInfo().chunkWithInfo.chunk;
    EXPECT_NE(replaced, entries[0]->GetChunkWithSectionInfo().chunkWithInfo.chunk);
    EXPECT_EQ(replaced->GetManifest()->averageBandwidth, uint64_t(2000000));
    EXPECT_EQ(replaced->GetManifest()->startUniversalTime, test::ChunkMachineryTime("10:00:00"));
    // Start time and offset together still place the chunk at 10:00:02.
    EXPECT_EQ(replaced->GetOffsetToStart(), seconds(2));
    // The entry is updated in place, so whoever already holds it sees the new chunk.
    EXPECT_EQ(All()[1], entries[1]);
    // The duration is unchanged, so a replacement publishes no amount.
    EXPECT_EQ(amounts_.size(), amountsBefore);

    // After removal a replacement changes nothing; a null chunk fails even then.
    ASSERT_TRUE(queue_->TryPopOldestChunk());
    ASSERT_TRUE(queue_->TryPopOldestChunk());
    // The local vector keeps the popped entries alive, and they know that they have left the
    // queue.
    EXPECT_TRUE(entries[0]->IsRemoved());
    queue_->Replace(entries[0], better);
    // The popped entry keeps its first chunk, as the bandwidth of 500000 shows.
    EXPECT_EQ(entries[0]->GetChunkWithSectionInfo().chunkWithInfo.chunk->GetManifest()->averageBandwidth,
              uint64_t(500000));
    EXPECT_THROW(queue_->Replace(entries[0], nullptr), std::exception);

    bool replayed = false;
    const auto late = entries[0]->GetIsRemovedObservable()->Subscribe(
        observable::Subscriber<bool, MediaStatus>([&replayed](const bool& removed) { replayed = removed; }));
    // Subscribing after the removal still delivers true, so a late subscriber does not miss it.
    EXPECT_TRUE(replayed);
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
