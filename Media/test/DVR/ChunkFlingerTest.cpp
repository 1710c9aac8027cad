#include "ChunkMachineryTestDoubles.h"
#include "CommonTest/CapturingLogSink.h"
#include "Media/DVR/ChunkFlingerBuilder.h"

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

class ChunkFlingerTest : public ::testing::Test {
protected:
    struct Received {
        std::vector<ChunkWithInfo> chunks;
        int completions = 0;
        std::vector<MediaStatus> errors;
    };

    void SetUp() override {
        server_ = std::make_shared<test::ChunkMachineryScriptedServer>(services_);
        queued_ = services_.observableFactory->CreateBehaviorSubject<microseconds, std::exception>(microseconds(0));
        readAhead_ = services_.observableFactory->CreateSubject<microseconds, std::exception>();
        pause_ = services_.observableFactory->CreateSubject<bool, MediaStatus>();
    }

    std::shared_ptr<ChunkFlinger> Build(bool withReadAhead = true) {
        ChunkFlingerBuilder builder(services_.disposableFactory, services_.observableFactory, services_.timeProvider,
                                    services_.logger);
        builder.WithChunkServer(server_).WithPauseObservable(pause_);
        if (withReadAhead) {
            builder.WithMaximumDurationToReadAheadObservable(readAhead_);
        }
        return builder.Build();
    }

    std::unique_ptr<disposable::IDisposable> Subscribe(const std::shared_ptr<ChunkFlinger>& flinger,
                                                       Received* received) {
        return flinger->GetChunks(queued_)->Subscribe(observable::Subscriber<ChunkWithInfo, MediaStatus>(
            [received](const ChunkWithInfo& chunk) { received->chunks.push_back(chunk); },
            [received] { ++received->completions; },
            [received](const MediaStatus& status) { received->errors.push_back(status); }));
    }

    static std::vector<uint64_t> Indices(const Received& received) {
        std::vector<uint64_t> indices;
        for (const auto& chunk : received.chunks) {
            indices.push_back(chunk.chunk->GetIndex());
        }
        return indices;
    }

    test::ChunkMachineryServices services_;
    std::shared_ptr<test::ChunkMachineryScriptedServer> server_;
    std::shared_ptr<observable::ISubject<microseconds, std::exception>> queued_;
    std::shared_ptr<observable::ISubject<microseconds, std::exception>> readAhead_;
    std::shared_ptr<observable::ISubject<bool, MediaStatus>> pause_;
};

TEST_F(ChunkFlingerTest, BuildingWithoutAChunkServerFails) {
    ChunkFlingerBuilder builder(services_.disposableFactory, services_.observableFactory, services_.timeProvider,
                                services_.logger);
    try {
        builder.Build();
        FAIL() << "built without a chunk server";
    } catch (const std::exception& exception) {
        EXPECT_NE(std::string(exception.what()).find("An IChunkServer is needed to build a ChunkFlinger"),
                  std::string::npos);
    }
}

TEST_F(ChunkFlingerTest, FlingsTheManifestsRangeInOrderThenCompletes) {
    struct Case {
        const char* name;
        uint64_t first;
        uint64_t last;
        std::vector<uint64_t> expected;
    };
    for (const Case& c : {Case{"empty range {5-4}", 5, 4, {}}, Case{"range {0-2}", 0, 2, {0, 1, 2}}}) {
        SetUp();
        Received received;
        const auto flinger = Build();
        const auto subscription = Subscribe(flinger, &received);
        server_->PublishManifest(test::MakeChunkMachineryManifest(c.first, c.last));
        for (uint64_t index = c.first; index <= c.last && c.last >= c.first; ++index) {
            services_.timeProvider->Advance(std::chrono::milliseconds(250));
            ASSERT_TRUE(server_->Answer(index)) << c.name << " index " << index;
        }
        EXPECT_EQ(Indices(received), c.expected) << c.name;
        EXPECT_EQ(server_->RequestedIndices(), c.expected) << c.name;
        EXPECT_EQ(received.completions, 1) << c.name;
        EXPECT_TRUE(received.errors.empty()) << c.name;
        for (size_t i = 0; i < received.chunks.size(); ++i) {
            EXPECT_EQ(received.chunks[i].isLastChunk, i + 1 == received.chunks.size()) << c.name;
            EXPECT_EQ(received.chunks[i].retrievalDuration, std::chrono::milliseconds(250)) << c.name;
        }
    }
}

TEST_F(ChunkFlingerTest, HoldsBackAtTheDefaultReadAheadUntilTheQueueDrains) {
    tavrin::test::CapturingLogSink logs;
    Received received;
    const auto flinger = Build(false);
    queued_->OnNext(seconds(10));
    const auto subscription = Subscribe(flinger, &received);
    server_->PublishManifest(test::MakeChunkMachineryManifest(0, 3));
    EXPECT_TRUE(server_->RequestedIndices().empty());
    EXPECT_TRUE(logs.Contains(": pausing chunk retrievals due to having queued enough payloads"));
    EXPECT_TRUE(
        logs.Contains(", keepFlinging=1, pauseFlinging=0, deferredChunkRetrieval=0, lastChunkIndexRetrieved=N/A, "
                      "totalDurationOfChunksRetrieved=0us, amountOfQueuedData=10000000us, "
                      "maximumDurationToReadAhead=10000000us]: pausing chunk retrievals due to having queued "
                      "enough payloads"));

    queued_->OnNext(microseconds(9999999));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0}));
    EXPECT_TRUE(logs.Contains("Next index to retrieve is [0]"));
}

TEST_F(ChunkFlingerTest, ARaisedReadAheadWaitsForTheNextQueuedAmount) {
    Received received;
    const auto flinger = Build();
    const auto subscription = Subscribe(flinger, &received);
    readAhead_->OnNext(seconds(4));
    server_->PublishManifest(test::MakeChunkMachineryManifest(0, 5));
    ASSERT_TRUE(server_->Answer(0));
    queued_->OnNext(seconds(4));
    ASSERT_TRUE(server_->Answer(1));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0, 1}));

    readAhead_->OnNext(seconds(30));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0, 1}));
    queued_->OnNext(seconds(6));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0, 1, 2}));
}

TEST_F(ChunkFlingerTest, PauseDefersTheNextRequestAndResumptionContinuesAfterTheLastChunk) {
    tavrin::test::CapturingLogSink logs;
    Received received;
    const auto flinger = Build();
    const auto subscription = Subscribe(flinger, &received);
    server_->PublishManifest(test::MakeChunkMachineryManifest(0, 5));
    ASSERT_TRUE(server_->Answer(0));
    pause_->OnNext(true);
    EXPECT_TRUE(logs.Contains(": pausing"));
    EXPECT_TRUE(logs.Contains(": pausing chunk retrievals due to pause requested"));
    // Chunk 1 was on its way: it is still handed on, and chunk 2 waits for the end of the pause.
    ASSERT_TRUE(server_->Answer(1));
    EXPECT_EQ(Indices(received), (std::vector<uint64_t>{0, 1}));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0, 1}));
    const auto linesBefore = logs.Lines().size();
    pause_->OnNext(true);
    EXPECT_EQ(logs.Lines().size(), linesBefore);

    pause_->OnNext(false);
    EXPECT_TRUE(logs.Contains(": resuming"));
    EXPECT_TRUE(logs.Contains(
        ": restarting chunk retrievals due to playout catching up or resumption. Next index to retrieve is [2]"));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0, 1, 2}));
}

TEST_F(ChunkFlingerTest, APauseBeforeTheFirstManifestHoldsBackTheFirstRequest) {
    Received received;
    const auto flinger = Build();
    const auto subscription = Subscribe(flinger, &received);
    pause_->OnNext(true);
    server_->PublishManifest(test::MakeChunkMachineryManifest(3, 5));
    EXPECT_TRUE(server_->RequestedIndices().empty());
    pause_->OnNext(false);
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{3}));
}

TEST_F(ChunkFlingerTest, APauseLiftedBeforeTheFirstManifestReplacesTheOutstandingRequestOnTheNextQueuedAmount) {
    Received received;
    const auto flinger = Build();
    const auto subscription = Subscribe(flinger, &received);
    pause_->OnNext(true);
    pause_->OnNext(false);
    server_->PublishManifest(test::MakeChunkMachineryManifest(0, 3));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0}));
    const auto first = server_->Outstanding(0);
    ASSERT_NE(first, nullptr);
    queued_->OnNext(seconds(1));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0, 0}));
    EXPECT_TRUE(first->disposed) << "the earlier request for the same index was not ended";
    ASSERT_TRUE(server_->Answer(0));
    EXPECT_EQ(Indices(received), (std::vector<uint64_t>{0}));
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{0, 0, 1}));
}

TEST_F(ChunkFlingerTest, ChunkFailures) {
    struct Case {
        const char* name;
        uint64_t failedIndex;
        MediaStatus status;
        bool shrinkRange;
        int completions;
        std::vector<MediaStatus> errors;
    };
    for (const Case& c : {
             Case{"out of range SettingNotSupported ends normally", 2, MediaStatus::SettingNotSupported, true, 1, {}},
             Case{"in range SettingNotSupported fails",
                  2,
                  MediaStatus::SettingNotSupported,
                  false,
                  0,
                  {MediaStatus::SettingNotSupported}},
             Case{"Timeout fails", 1, MediaStatus::Timeout, false, 0, {MediaStatus::Timeout}},
         }) {
        SetUp();
        tavrin::test::CapturingLogSink logs;
        Received received;
        const auto flinger = Build();
        const auto subscription = Subscribe(flinger, &received);
        server_->PublishManifest(test::MakeChunkMachineryManifest(0, 4));
        for (uint64_t index = 0; index < c.failedIndex; ++index) {
            ASSERT_TRUE(server_->Answer(index)) << c.name;
        }
        if (c.shrinkRange) {
            server_->PublishManifest(test::MakeChunkMachineryManifest(0, 1));
        }
        ASSERT_TRUE(server_->Fail(c.failedIndex, c.status)) << c.name;
        EXPECT_EQ(received.completions, c.completions) << c.name;
        EXPECT_EQ(received.errors, c.errors) << c.name;
        if (!c.errors.empty()) {
            std::ostringstream expected;
            expected << ": failed to retrieve chunk with index [" << c.failedIndex << "] due to [" << c.status << "]";
            EXPECT_TRUE(logs.Contains(expected.str())) << c.name;
        }
        EXPECT_EQ(server_->RequestedIndices().size(), c.failedIndex + 1) << c.name;
    }
}

TEST_F(ChunkFlingerTest, AManifestFailureFailsTheSubscriber) {
    Received received;
    const auto flinger = Build();
    const auto subscription = Subscribe(flinger, &received);
    server_->FailManifest(MediaStatus::DeviceNotFound);
    EXPECT_EQ(received.errors, (std::vector<MediaStatus>{MediaStatus::DeviceNotFound}));
}

TEST_F(ChunkFlingerTest, AGrownManifestLetsTheJobGoPastTheOldLastIndex) {
    tavrin::test::CapturingLogSink logs;
    Received received;
    const auto flinger = Build();
    const auto subscription = Subscribe(flinger, &received);
    server_->PublishManifest(test::MakeChunkMachineryManifest(0, 1));
    ASSERT_TRUE(server_->Answer(0));
    server_->PublishManifest(test::MakeChunkMachineryManifest(0, 3));
    for (uint64_t index = 1; index <= 3; ++index) {
        ASSERT_TRUE(server_->Answer(index));
    }
    EXPECT_EQ(Indices(received), (std::vector<uint64_t>{0, 1, 2, 3}));
    EXPECT_EQ(received.completions, 1);
    size_t startingOver = 0;
    for (const auto& line : logs.Lines()) {
        startingOver += line.message.find("starting over at first chunk index") != std::string::npos;
    }
    EXPECT_EQ(startingOver, 1u);
}

TEST_F(ChunkFlingerTest, EverySubscriptionRunsItsOwnJobAndNoneAfterTheFlingerIsGone) {
    Received first;
    Received second;
    auto flinger = Build();
    const auto chunks = flinger->GetChunks(queued_);
    server_->PublishManifest(test::MakeChunkMachineryManifest(7, 8));
    const auto a = Subscribe(flinger, &first);
    const auto b = Subscribe(flinger, &second);
    EXPECT_EQ(server_->RequestedIndices(), (std::vector<uint64_t>{7, 7}));

    flinger.reset();
    int events = 0;
    const auto late = chunks->Subscribe(observable::Subscriber<ChunkWithInfo, MediaStatus>(
        [&events](const ChunkWithInfo&) { ++events; }, [&events] { ++events; },
        [&events](const MediaStatus&) { ++events; }));
    EXPECT_EQ(events, 0);
    EXPECT_EQ(server_->RequestedIndices().size(), 2u);
}

// Chunks answered inside Subscribe are handed on within one call chain; the requests stored late must
// not end the newer request that by then holds their slot.
TEST_F(ChunkFlingerTest, MoreThanTenSynchronousAnswersDoNotStallTheFlinger) {
    Received received;
    const auto flinger = Build();
    readAhead_->OnNext(seconds(1000));
    for (uint64_t index = 0; index <= 11; ++index) {
        server_->synchronousIndices.insert(index);
    }
    const auto subscription = Subscribe(flinger, &received);
    server_->PublishManifest(test::MakeChunkMachineryManifest(0, 14));
    EXPECT_EQ(received.chunks.size(), 12u);
    ASSERT_NE(server_->Outstanding(12), nullptr) << "the request for index 12 was ended by a late store";
    ASSERT_TRUE(server_->Answer(12));
    ASSERT_TRUE(server_->Answer(13));
    ASSERT_TRUE(server_->Answer(14));
    EXPECT_EQ(received.chunks.size(), 15u);
    EXPECT_EQ(received.completions, 1);
}

TEST_F(ChunkFlingerTest, DisposingTheSubscriptionEndsTheOutstandingRequest) {
    Received received;
    const auto flinger = Build();
    auto subscription = Subscribe(flinger, &received);
    server_->PublishManifest(test::MakeChunkMachineryManifest(0, 3));
    ASSERT_NE(server_->Outstanding(0), nullptr);
    subscription.reset();
    EXPECT_EQ(server_->Outstanding(0), nullptr);
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
