/*
 * Checks how a ChunkRefetcher replaces chunks waiting in a ChunkQueue with better ones from a
 * newly selected server. The tests fill the queue with 5 s chunks of bandwidth 500000, announce a
 * server through the servers_ subject and then answer or fail its requests one at a time. Work is
 * posted to a manual dispatcher, so effects show up after RunAll, which the helpers call but a
 * test has to call itself after it pops a chunk or answers a request. Results are read from the
 * server's requested indices, the bandwidths left in the queue, the log, and the histories of the
 * allowed and active observables.
 */
#include "ChunkMachineryTestDoubles.h"
#include "CommonTest/CapturingLogSink.h"
#include "Media/DVR/ChunkRefetcher.h"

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

class ChunkRefetcherTest : public ::testing::Test {
protected:
    // Also called once per case by the table-driven test. The subscriptions are dropped before the
    // vectors are cleared, so that the previous refetcher adds nothing to the new case. The new
    // servers_ subject cuts that refetcher off from later selections too.
    void SetUp() override {
        allowedSubscription_.reset();
        activeSubscription_.reset();
        allowed_.clear();
        active_.clear();
        queue_ = std::make_shared<ChunkQueue>(services_.observableFactory);
        servers_ = services_.observableFactory->CreateSubject<std::shared_ptr<IChunkServer>, MediaStatus>();
        oldManifest_ = test::MakeChunkMachineryManifest(0, 9, seconds(5), test::ChunkMachineryTime("10:00:00"), 500000);
    }

    // Builds the refetcher on the current queue_ and servers_, so it has to follow SetUp and come
    // before a server is announced. The position is what the selector answers for whatever
    // candidates it is given: 0 takes the first, boost::none declines, and a value past the end
    // lets a test try an invalid choice.
    void Create(boost::optional<size_t> position = size_t(0)) {
        // The two durations are the hysteresis bounds: refetching becomes allowed when 20 s are
        // queued and stays allowed until the amount drops below 12 s.
        refetcher_ = ChunkRefetcher::CreateChunkRefetcher(
            queue_, servers_, seconds(20), seconds(12),
            [](const std::shared_ptr<const ChunkServerManifest>& manifest, const std::shared_ptr<const IChunk>& chunk,
               const microseconds&) {
                // A queued chunk is worth refetching when both bandwidths are known and its own is
                // strictly lower. 500000 against 2000000 qualifies; 500000 against 500000 does
                // not, and this is also what ends a job once the entries are replaced.
                return manifest->averageBandwidth && chunk->GetManifest()->averageBandwidth &&
                       *chunk->GetManifest()->averageBandwidth < *manifest->averageBandwidth;
            },
            [position](const std::vector<ChunkRefetcher::ChunkWithOffsetFromQueueHead>&) { return position; },
            dispatcher_, services_.observableFactory, services_.logger);
        allowedSubscription_ = refetcher_->GetRefetchingAllowedObservable()->Subscribe(
            observable::Subscriber<bool, MediaStatus>([this](const bool& value) { allowed_.push_back(value); }));
        activeSubscription_ = refetcher_->GetRefetchingActiveObservable()->Subscribe(
            observable::Subscriber<bool, MediaStatus>([this](const bool& value) { active_.push_back(value); }));
        dispatcher_->RunAll();
    }

    // Adds the chunks first to last, both included, and lets the dispatcher run once after the
    // last one. The refetcher thus reacts with the whole batch already in the queue.
    void Queue(uint64_t first, uint64_t last) {
        for (uint64_t index = first; index <= last; ++index) {
            queue_->AddChunk(ChunkWithSectionInfo{
                ChunkWithInfo{test::ChunkMachineryTestChunk::Of(oldManifest_, index), microseconds(0), false},
                test::ChunkMachineryTime("10:00:00"), nullptr});
        }
        dispatcher_->RunAll();
    }

    // Announces a new server and returns it so that the test can answer its requests. With publish
    // set to false the server has no manifest yet, so there is no bandwidth to compare and the job
    // cannot start until the test publishes one.
    std::shared_ptr<test::ChunkMachineryScriptedServer> Select(uint64_t bandwidth, bool publish = true) {
        auto server = std::make_shared<test::ChunkMachineryScriptedServer>(services_);
        if (publish) {
            server->PublishManifest(
                test::MakeChunkMachineryManifest(0, 9, seconds(5), test::ChunkMachineryTime("10:00:00"), bandwidth));
        }
        servers_->OnNext(server);
        dispatcher_->RunAll();
        return server;
    }

    // The predicate accepts whatever it sees, so this lists the whole queue and shows which
    // positions were replaced.
    std::vector<boost::optional<uint64_t>> QueuedBandwidths() const {
        std::vector<boost::optional<uint64_t>> bandwidths;
        for (const auto& entry : queue_->GetEntriesMatchingPredicate(
                 [](const ChunkWithSectionInfo&, const microseconds&) { return true; })) {
            bandwidths.push_back(entry->GetChunkWithSectionInfo().chunkWithInfo.chunk->GetManifest()->averageBandwidth);
        }
        return bandwidths;
    }

    test::ChunkMachineryServices services_;
    // Runs posted work when RunAll is called, which lets a test look at the state between two
    // steps without threads or waiting.
    std::shared_ptr<test::ChunkMachineryManualDispatcher> dispatcher_ =
        std::make_shared<test::ChunkMachineryManualDispatcher>();
    std::shared_ptr<ChunkQueue> queue_;
    std::shared_ptr<observable::ISubject<std::shared_ptr<IChunkServer>, MediaStatus>> servers_;
    std::shared_ptr<const ChunkServerManifest> oldManifest_;
    std::shared_ptr<ChunkRefetcher> refetcher_;
    std::unique_ptr<disposable::IDisposable> allowedSubscription_;
    std::unique_ptr<disposable::IDisposable> activeSubscription_;
    std::vector<bool> allowed_;
    std::vector<bool> active_;
};

TEST_F(ChunkRefetcherTest, HysteresisOfTheQueuedAmount) {
    Create();
    struct Step {
        seconds queued;
        bool allowed;
    };
    // Chunks of 5 s: 15, 20 (allowed), 15, 10 (below 12: no longer), 15, 20 (allowed again).
    queue_->AddChunk(ChunkWithSectionInfo{ChunkWithInfo{test::ChunkMachineryTestChunk::Of(oldManifest_, 0)},
                                          test::ChunkMachineryTime("10:00:00"), nullptr});
    // Together with chunk 0 this makes 4 x 5 s = 20 s. Reaching the upper bound exactly is enough
    // to allow refetching.
    Queue(1, 3);
    EXPECT_EQ(allowed_, (std::vector<bool>{false, true}));
    // Down to 15 s, which lies between 12 s and 20 s. The earlier decision stands and no value is
    // emitted.
    ASSERT_TRUE(queue_->TryPopOldestChunk());
    dispatcher_->RunAll();
    EXPECT_EQ(allowed_, (std::vector<bool>{false, true}));
    // Down to 10 s, below the lower bound, so refetching is no longer allowed.
    ASSERT_TRUE(queue_->TryPopOldestChunk());
    dispatcher_->RunAll();
    EXPECT_EQ(allowed_, (std::vector<bool>{false, true, false}));
    // From 10 s up to 20 s again. Passing 12 s on the way would not be enough; the upper bound has
    // to be reached.
    Queue(4, 5);
    EXPECT_EQ(allowed_, (std::vector<bool>{false, true, false, true}));
    for (const auto& description : dispatcher_->Descriptions()) {
        // rfind with position 0 matches at the very start or not at all, so this requires the
        // posted work to be described by the qualified name of a ChunkRefetcher method.
        EXPECT_EQ(description.rfind("void tavrin::media::dvr::ChunkRefetcher::", 0), 0u) << description;
    }
}

TEST_F(ChunkRefetcherTest, ABetterRenditionReplacesTheQueuedChunksOneByOneThenTheJobCompletes) {
    tavrin::test::CapturingLogSink logs;
    Create();
    Queue(0, 3);
    const auto server = Select(2000000);
    EXPECT_TRUE(logs.Contains(": chunk server selection has changed. Refetching job currently in progress [0]"));
    EXPECT_TRUE(logs.Contains("ChunkRefetcher[this="));
    EXPECT_TRUE(logs.Contains(", refetchingAllowed=1, refetchingIsActive=1, currentRefetchJob=1]"));
    EXPECT_TRUE(logs.Contains(": refetching job started. Manifest has an everage bandwidth of [2000000]"));
    EXPECT_TRUE(logs.Contains("will start with chunk index [0]"));
    EXPECT_EQ(active_, (std::vector<bool>{false, true}));
    // One request is out at a time: the next index is asked for after the previous answer has been
    // handled. RunAll is needed in each round, since the replacement and the next request happen
    // in posted work.
    for (uint64_t index = 0; index <= 3; ++index) {
        ASSERT_EQ(server->RequestedIndices().size(), index + 1);
        EXPECT_EQ(server->RequestedIndices().back(), index);
        ASSERT_TRUE(server->Answer(index));
        dispatcher_->RunAll();
    }
    EXPECT_EQ(QueuedBandwidths(), (std::vector<boost::optional<uint64_t>>(4, uint64_t(2000000))));
    EXPECT_TRUE(logs.Contains(": successfully refetched and replaced chunk with index [3]"));
    EXPECT_TRUE(
        logs.Contains(": refetching job has completed because [no chunk queue entries matching predicate found]"));
    // With the queue at 2000000 throughout, the predicate finds no lower bandwidth any more, and
    // the job ends by itself.
    EXPECT_EQ(active_, (std::vector<bool>{false, true, false}));
}

TEST_F(ChunkRefetcherTest, ASelectionBeforeTheQueueIsFullWaitsForTheTrigger) {
    tavrin::test::CapturingLogSink logs;
    Create();
    // 3 x 5 s = 15 s, short of the 20 s needed, so the selection below is remembered but not acted
    // on.
    Queue(0, 2);
    const auto server = Select(2000000);
    EXPECT_TRUE(logs.Contains("]. Waiting until refetching is allowed. Chunk queue has size [15000000us]"));
    EXPECT_TRUE(server->RequestedIndices().empty());
    // The fourth chunk brings the queue to 20 s. This alone starts the waiting job; the server is
    // not announced again.
    Queue(3, 3);
    EXPECT_EQ(server->RequestedIndices(), (std::vector<uint64_t>{0}));
}

TEST_F(ChunkRefetcherTest, JobsThatFindNothingToDo) {
    struct Case {
        const char* name;
        boost::optional<uint64_t> bandwidth;
        boost::optional<size_t> position;
        const char* reason;
    };
    for (const Case& c : {
             // The first three cases fail in the predicate: 500000 is not below 500000 or 100000,
             // and an absent bandwidth does not qualify. In the last two the four queued chunks
             // are candidates, but the selector gives nothing or position 4, while the valid
             // positions are 0 to 3. An invalid position is treated like a declined choice.
             Case{"same bandwidth", uint64_t(500000), size_t(0), "no chunk queue entries matching predicate found"},
             Case{"lower bandwidth", uint64_t(100000), size_t(0), "no chunk queue entries matching predicate found"},
             Case{"no bandwidth", boost::none, size_t(0), "no chunk queue entries matching predicate found"},
             Case{"selector declines", uint64_t(2000000), boost::none, "no chunk selected to refetch next"},
             Case{"selector outside the candidates", uint64_t(2000000), size_t(4), "no chunk selected to refetch next"},
         }) {
        SetUp();
        tavrin::test::CapturingLogSink logs;
        Create(c.position);
        Queue(0, 3);
        auto server = std::make_shared<test::ChunkMachineryScriptedServer>(services_);
        // Built directly, with ten chunks of 5 s for the indices 0 to 9, so that the bandwidth can
        // be absent.
        server->PublishManifest(std::make_shared<const ChunkServerManifest>(
            std::vector<pipeline::MediaType>{}, std::make_pair(uint64_t(0), uint64_t(9)),
            std::vector<microseconds>(10, seconds(5)), test::ChunkMachineryTime("10:00:00"), c.bandwidth, boost::none,
            boost::none));
        servers_->OnNext(server);
        dispatcher_->RunAll();
        EXPECT_TRUE(server->RequestedIndices().empty()) << c.name;
        EXPECT_TRUE(logs.Contains(std::string(": refetching job has completed because [") + c.reason + "]")) << c.name;
        // The history holds just the initial false: a job that finds nothing to do is not reported
        // as active, not even briefly.
        EXPECT_EQ(active_, (std::vector<bool>{false})) << c.name;
    }
}

TEST_F(ChunkRefetcherTest, FailedAndEmptyRequestsSkipTheirChunkForTheRestOfTheJob) {
    tavrin::test::CapturingLogSink logs;
    Create();
    Queue(0, 3);
    const auto server = Select(2000000);
    // A failure does not end the job. Chunk 0 stays in the queue as it was, and the job goes on
    // with chunk 1.
    ASSERT_TRUE(server->Fail(0, MediaStatus::DeviceNotFound));
    dispatcher_->RunAll();
    EXPECT_TRUE(logs.Contains(": failed to refetch chunk with index [0] due to [DeviceNotFound]"));
    ASSERT_EQ(server->RequestedIndices(), (std::vector<uint64_t>{0, 1}));
    // A request that completes without a chunk does not leave the job stuck.
    server->Outstanding(1)->subscriber->OnCompleted();
    dispatcher_->RunAll();
    EXPECT_EQ(server->RequestedIndices(), (std::vector<uint64_t>{0, 1, 2}));
    ASSERT_TRUE(server->Answer(2));
    dispatcher_->RunAll();
    ASSERT_TRUE(server->Answer(3));
    dispatcher_->RunAll();
    // Chunks 0 and 1 still match the predicate, yet the job has finished. It remembers what it has
    // tried; otherwise it would ask for chunk 0 forever.
    EXPECT_EQ(QueuedBandwidths(), (std::vector<boost::optional<uint64_t>>{uint64_t(500000), uint64_t(500000),
                                                                          uint64_t(2000000), uint64_t(2000000)}));
    EXPECT_EQ(active_.back(), false);

    // A new job tries the failed chunks again.
    const auto again = Select(3000000);
    EXPECT_EQ(again->RequestedIndices(), (std::vector<uint64_t>{0}));
}

// A server whose retries fell back to a lower rendition answers with a chunk that the predicate still wants
// refetched: it is kept, and the job moves on to the entries behind it instead of asking for it again.
TEST_F(ChunkRefetcherTest, AChunkThatStillNeedsRefetchingIsNotChosenAgainInTheJob) {
    Create();
    Queue(0, 3);
    const auto server = Select(2000000);
    const auto first = server->Outstanding(0);
    ASSERT_NE(first, nullptr);
    // Answers with a chunk of the old manifest, so its bandwidth is 500000 again and the predicate
    // still matches after the replacement.
    first->subscriber->OnNext(test::ChunkMachineryTestChunk::Of(oldManifest_, 0));
    first->subscriber->OnCompleted();
    dispatcher_->RunAll();
    ASSERT_EQ(server->RequestedIndices(), (std::vector<uint64_t>{0, 1}));
    for (uint64_t index = 1; index <= 3; ++index) {
        ASSERT_TRUE(server->Answer(index));
        dispatcher_->RunAll();
    }
    // Index 0 appears once, although its entry matched the predicate throughout the job.
    EXPECT_EQ(server->RequestedIndices(), (std::vector<uint64_t>{0, 1, 2, 3}));
    EXPECT_EQ(QueuedBandwidths(), (std::vector<boost::optional<uint64_t>>{uint64_t(500000), uint64_t(2000000),
                                                                          uint64_t(2000000), uint64_t(2000000)}));
    EXPECT_EQ(active_.back(), false);
}

TEST_F(ChunkRefetcherTest, ANewSelectionAbandonsTheRequestInFlight) {
    tavrin::test::CapturingLogSink logs;
    Create();
    Queue(0, 3);
    const auto first = Select(2000000);
    ASSERT_NE(first->Outstanding(0), nullptr);
    // This server has no manifest yet, so the old job is given up before the new one can begin.
    const auto second = Select(3000000, false);
    EXPECT_TRUE(logs.Contains(": chunk server selection has changed. Refetching job currently in progress [1]"));
    // The request to the first server is withdrawn and a late answer can no longer reach the
    // queue.
    EXPECT_EQ(first->Outstanding(0), nullptr);
    // Goes back to false while the manifest is awaited; the change of server alone does not count
    // as an active job.
    EXPECT_EQ(active_, (std::vector<bool>{false, true, false}));
    second->PublishManifest(
        test::MakeChunkMachineryManifest(0, 9, seconds(5), test::ChunkMachineryTime("10:00:00"), 3000000));
    dispatcher_->RunAll();
    EXPECT_EQ(second->RequestedIndices(), (std::vector<uint64_t>{0}));
}

TEST_F(ChunkRefetcherTest, ASuspendedJobStillAppliesItsResultButRequestsNothingMore) {
    tavrin::test::CapturingLogSink logs;
    Create();
    Queue(0, 3);
    const auto server = Select(2000000);
    // Chunks 0 and 1 leave the queue while the request for chunk 0 is still in flight. The queue
    // falls from 20 s to 10 s, below the lower bound.
    ASSERT_TRUE(queue_->TryPopOldestChunk());
    ASSERT_TRUE(queue_->TryPopOldestChunk());
    dispatcher_->RunAll();
    EXPECT_TRUE(logs.Contains("us] has dropped below threshold of [12000000us] will suspend active refetching job"));
    // Suspending keeps the request alive, unlike a new selection, so its answer can still be given
    // and is handled.
    ASSERT_TRUE(server->Answer(0));
    dispatcher_->RunAll();
    EXPECT_TRUE(logs.Contains(": successfully refetched and replaced chunk with index [0]"));
    EXPECT_EQ(server->RequestedIndices().size(), 1u);
    Queue(4, 5);
    EXPECT_TRUE(logs.Contains("will resume inactive refetching job"));
    // Back at 20 s the same job goes on. It skips index 1, which has left the queue, and asks for
    // 2, the oldest entry now.
    EXPECT_EQ(server->RequestedIndices(), (std::vector<uint64_t>{0, 2}));
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
