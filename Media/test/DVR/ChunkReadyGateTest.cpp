/*
 * Drives a ChunkReadyGate with scripted chunks and desired segment durations and checks when its
 * readiness turns from false to true. The fixture builds the gate, subscribes to it and collects
 * the emitted values and errors in vectors; the tests then feed chunks and mostly compare the
 * whole emission history, so a repeated value fails as well as a wrong one. The gate can open on
 * retrieval rate, observed duration, an estimate against the desired duration or the last chunk of
 * a section, and the inputs are picked to isolate one of these. Time is advanced by hand, so
 * nothing here waits.
 */
#include "ChunkMachineryTestDoubles.h"
#include "Common/Math/IntervalExponentialMovingAverageFactory.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/DVR/ChunkReadyGateBuilder.h"
#include "Media/DVR/DvrConfigurationBuilder.h"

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
using std::chrono::milliseconds;
using std::chrono::seconds;
using ReadyGateTestDuration = boost::optional<microseconds>;

class ChunkReadyGateTest : public ::testing::Test {
protected:
    // GoogleTest runs this before a test body, and the table-driven tests call it again per case
    // to get a fresh subject. The subject starts with an empty optional, so no desired duration is
    // known at first. readiness_, errors_ and count_ are left as they are, which is why a looping
    // test clears readiness_ itself.
    void SetUp() override {
        desired_ = services_.observableFactory->CreateBehaviorSubject<ReadyGateTestDuration, std::exception>(
            ReadyGateTestDuration());
    }

    // Subscribes before returning, so the gate's initial false is already in readiness_ when the
    // first chunk is fed. The gate is wired to the current desired_, so a test that wants a fresh
    // subject has to run SetUp before this.
    std::shared_ptr<ChunkReadyGate> Build(const std::shared_ptr<const DvrConfiguration>& configuration) {
        ChunkReadyGateBuilder builder(services_.disposableFactory, services_.observableFactory, services_.timeProvider,
                                      std::make_shared<const math::IntervalExponentialMovingAverageFactory>(),
                                      services_.logger);
        auto gate = builder.WithDesiredSegmentDuration(desired_).WithDvrConfiguration(configuration).Build();
        subscription_ = gate->GetIsReadyObservable()->Subscribe(observable::Subscriber<bool, MediaStatus>(
            [this](const bool& ready) { readiness_.push_back(ready); }, [] {},
            [this](const MediaStatus& status) { errors_.push_back(status); }));
        return gate;
    }

    // Feeds a chunk of the given duration retrieved in the given time, one second after the previous.
    void Feed(const std::shared_ptr<ChunkReadyGate>& gate, microseconds duration, microseconds retrieval,
              bool isLast = false) {
        services_.timeProvider->Advance(seconds(1));
        const auto manifest = test::MakeChunkMachineryManifest(0, 100, duration);
        // The index keeps growing across Reset and across the cases of a table, and has to stay
        // inside the manifest's range of 0 to 100. The defaults table feeds the most: 3 + 9 + 6 =
        // 18 chunks.
        gate->OnNextChunk(ChunkWithInfo{ChunkMachineryChunk(manifest, count_++), retrieval, isLast});
    }

    static std::shared_ptr<const IChunk> ChunkMachineryChunk(const std::shared_ptr<const ChunkServerManifest>& m,
                                                             uint64_t index) {
        return test::ChunkMachineryTestChunk::Of(m, index);
    }

    test::ChunkMachineryServices services_;
    std::shared_ptr<observable::ISubject<ReadyGateTestDuration, std::exception>> desired_;
    std::unique_ptr<disposable::IDisposable> subscription_;
    std::vector<bool> readiness_;
    std::vector<MediaStatus> errors_;
    uint64_t count_ = 0;
};

TEST_F(ChunkReadyGateTest, TheDefaultsOpenTheGate) {
    struct Case {
        const char* name;
        DvrType type;
        microseconds chunk;
        microseconds retrieval;
        // Includes the chunk that opens the gate, so the loop below feeds one fewer and expects
        // the gate to be closed still. This pins the threshold from both sides.
        size_t chunksToOpen;
        const char* reason;
    };
    for (const Case& c : {
             // The rate is chunk duration over retrieval time. Here 2 s / 0.25 s = 8, yet one
             // chunk (2 s) is not enough; the second brings 4 s and opens the gate. The slow case
             // has 2 s / 4 s = 0.5, which does not meet the rate rule, so it waits for 8 x 2 s =
             // 16 s. The vod chunks come at rate 20 and still have to add up to 5 x 2 s = 10 s.
             Case{"live: fast chunks open at the minimum", DvrType::live, seconds(2), milliseconds(250), 2,
                  "current average retrieval rate [8] is large enough"},
             Case{"live: slow chunks wait for the maximum", DvrType::live, seconds(2), seconds(4), 8,
                  "amount of observed chunks [16000000us] is large enough"},
             Case{"vod: the maximum of 10 s", DvrType::vod, seconds(2), milliseconds(100), 5,
                  "amount of observed chunks [10000000us] is large enough"},
         }) {
        SetUp();
        readiness_.clear();
        // Created before Build and the feeds so that it sees their messages, and scoped to one
        // case so that a reason logged by an earlier case cannot satisfy the checks.
        tavrin::test::CapturingLogSink logs;
        const auto gate = Build(DvrConfiguration::GetDefaultForDvrType(c.type));
        for (size_t i = 1; i < c.chunksToOpen; ++i) {
            Feed(gate, c.chunk, c.retrieval);
        }
        EXPECT_EQ(readiness_, (std::vector<bool>{false})) << c.name;
        Feed(gate, c.chunk, c.retrieval);
        EXPECT_EQ(readiness_, (std::vector<bool>{false, true})) << c.name;
        EXPECT_TRUE(logs.Contains(c.reason)) << c.name;
        EXPECT_TRUE(logs.Contains(": becoming ready after receiving chunk event")) << c.name;
        // Once open, more chunks change nothing.
        const auto printed = test::ChunkMachineryPrinted(*gate);
        Feed(gate, c.chunk, c.retrieval);
        // The printed state contains the observed total, so equal text shows that an open gate has
        // stopped accumulating, not just that it emitted nothing.
        EXPECT_EQ(test::ChunkMachineryPrinted(*gate), printed) << c.name;
        EXPECT_EQ(readiness_.size(), 2u) << c.name;
    }
}

// A section that ends before enough is observed (the last seconds of a recording, with no desired
// duration) opens the gate with its last chunk, whatever was observed: no more chunks will come.
TEST_F(ChunkReadyGateTest, TheLastChunkOfTheSectionOpensTheGate) {
    struct Case {
        const char* name;
        size_t chunksBeforeLast;
    };
    // With the final 1 s chunk the totals are 1 s, 2 x 2 + 1 = 5 s and 4 x 2 + 1 = 9 s, each short
    // of the 10 s that vod asks for. The isLast flag is therefore what opens the gate.
    for (const Case& c : {Case{"a lone last chunk", 0}, Case{"under the minimum", 2}, Case{"between the bounds", 4}}) {
        SetUp();
        readiness_.clear();
        tavrin::test::CapturingLogSink logs;
        // vod: 10 s both to observe at least and at most, and no retrieval rate rule.
        const auto gate = Build(DvrConfiguration::GetDefaultForDvrType(DvrType::vod));
        for (size_t i = 0; i < c.chunksBeforeLast; ++i) {
            Feed(gate, seconds(2), milliseconds(100));
        }
        EXPECT_EQ(readiness_, (std::vector<bool>{false})) << c.name;
        Feed(gate, seconds(1), milliseconds(100), true);
        EXPECT_EQ(readiness_, (std::vector<bool>{false, true})) << c.name;
        EXPECT_TRUE(logs.Contains("because the last chunk of the section [")) << c.name;
    }
}

TEST_F(ChunkReadyGateTest, TheEstimateOpensTheGateForAShortSegment) {
    // Without a minimum rate the rate rule cannot open the gate, and the 4 s fed below are far
    // from the 16 s maximum for live. That leaves the estimate as the rule under test.
    const auto configuration = DvrConfigurationBuilder(DvrConfiguration::GetDefaultForDvrType(DvrType::live))
                                   .WithMinimumChunkRetrievalRateForReady(boost::none)
                                   .BuildDvrConfiguration();
    const auto gate = Build(configuration);
    // A desired duration before any average only stores the value.
    desired_->OnNext(ReadyGateTestDuration(seconds(6)));
    EXPECT_EQ(readiness_, (std::vector<bool>{false}));
    // 4 s observed at rate 1: the remaining 2 s take 2 s, less than what is observed.
    Feed(gate, seconds(2), seconds(2));
    // After the first chunk 4 s were still missing at rate 1 against 2 s observed, so the estimate
    // did not hold yet. This chunk turns it around.
    Feed(gate, seconds(2), seconds(2));
    EXPECT_EQ(readiness_, (std::vector<bool>{false, true}));
}

TEST_F(ChunkReadyGateTest, ADesiredDurationEventCanOpenTheGate) {
    tavrin::test::CapturingLogSink logs;
    const auto configuration = DvrConfigurationBuilder(DvrConfiguration::GetDefaultForDvrType(DvrType::live))
                                   .WithMinimumChunkRetrievalRateForReady(boost::none)
                                   .BuildDvrConfiguration();
    const auto gate = Build(configuration);
    Feed(gate, seconds(2), seconds(2));
    Feed(gate, seconds(2), seconds(2));
    // The same two chunks as in the test above, but with no desired duration there is nothing to
    // estimate against, so the gate stays closed.
    EXPECT_EQ(readiness_, (std::vector<bool>{false}));
    // At rate 1 the missing 60 - 4 = 56 s would take 56 s, more than the 4 s observed. The gate
    // evaluates this and stays closed without emitting a second false.
    desired_->OnNext(ReadyGateTestDuration(seconds(60)));
    EXPECT_EQ(readiness_, (std::vector<bool>{false}));
    // The 4 s already observed cover this duration, so nothing remains to be retrieved. The event
    // itself triggers the decision; no further chunk is needed.
    desired_->OnNext(ReadyGateTestDuration(seconds(4)));
    EXPECT_EQ(readiness_, (std::vector<bool>{false, true}));
    EXPECT_TRUE(logs.Contains(": becoming ready after receiving updated segment duration of [4000000us]"));
}

TEST_F(ChunkReadyGateTest, ResetStartsCountingAgain) {
    const auto gate = Build(DvrConfiguration::GetDefaultForDvrType(DvrType::live));
    Feed(gate, seconds(2), milliseconds(250));
    Feed(gate, seconds(2), milliseconds(250));
    ASSERT_EQ(readiness_, (std::vector<bool>{false, true}));
    // Resetting an open gate emits false straight away and puts the observed total back to zero.
    gate->Reset();
    EXPECT_EQ(readiness_, (std::vector<bool>{false, true, false}));
    EXPECT_NE(test::ChunkMachineryPrinted(*gate).find("totalDurationOfChunksObservedWhileWaitingToBecomeReady=0us"),
              std::string::npos);
    // Gives 2 s, short of the minimum just as at the start, so nothing is emitted. A total carried
    // over from before the reset would have opened the gate here.
    Feed(gate, seconds(2), milliseconds(250));
    EXPECT_EQ(readiness_.size(), 3u);
    Feed(gate, seconds(2), milliseconds(250));
    EXPECT_EQ(readiness_, (std::vector<bool>{false, true, false, true}));
}

TEST_F(ChunkReadyGateTest, InstantRetrievalCountsAsRateOneHundredAndAZeroMinimumFeedsTheFirstChunk) {
    tavrin::test::CapturingLogSink logs;
    const auto configuration = DvrConfigurationBuilder(DvrConfiguration::GetDefaultForDvrType(DvrType::live))
                                   .WithMinimumDurationToObserveBeforeReady(seconds(0))
                                   .BuildDvrConfiguration();
    const auto gate = Build(configuration);
    // Duration over retrieval time would divide by zero here; the gate uses a rate of 100 instead.
    // With the minimum at zero, this one chunk is enough to decide.
    Feed(gate, seconds(2), microseconds(0));
    EXPECT_EQ(readiness_, (std::vector<bool>{false, true}));
    EXPECT_TRUE(logs.Contains("current average retrieval rate [100] is large enough"));
}

TEST_F(ChunkReadyGateTest, AFailingDesiredDurationFailsTheReadiness) {
    // Has to be in place before OnError, because the gate reports the unexpected exception through
    // a debug assertion, which is counted at the end.
    tavrin::test::ExpectedDebugAssertions expected;
    const auto gate = Build(DvrConfiguration::GetDefaultForDvrType(DvrType::vod));
    desired_->OnError(std::runtime_error("gone"));
    // Subscribers do not see the exception itself: it reaches them as a single
    // MediaStatus::Failed.
    EXPECT_EQ(errors_, (std::vector<MediaStatus>{MediaStatus::Failed}));
    EXPECT_EQ(expected.CountContaining("Desired segment duration observable has failed with unexpected exception: "),
              1u);
}

TEST_F(ChunkReadyGateTest, TheBuilderNeedsItsInputs) {
    ChunkReadyGateBuilder builder(services_.disposableFactory, services_.observableFactory, services_.timeProvider,
                                  std::make_shared<const math::IntervalExponentialMovingAverageFactory>(),
                                  services_.logger);
    struct Case {
        bool desired;
        const char* message;
    };
    // The order of the cases matters. The builder is shared and keeps what it was given, so the
    // missing observable has to be tested before it is set; the second case then gets as far as
    // the missing configuration.
    for (const Case& c : {Case{false, "A desiredSegmentDuration_ observable is required to build a ChunkReadyGate"},
                          Case{true, "A dvrConfiguration_ is required to build a ChunkReadyGate"}}) {
        if (c.desired) {
            builder.WithDesiredSegmentDuration(desired_);
        }
        try {
            builder.Build();
            // Reached when Build does not throw. FAIL returns from the test body, so the checks
            // below are skipped as well.
            FAIL() << c.message;
        } catch (const std::exception& exception) {
            EXPECT_NE(std::string(exception.what()).find(c.message), std::string::npos);
        }
    }
    // The three single values are set after the configuration and replace what it supplied. In the
    // printed state an absent rate reads N/A, and 1 s and 3 s appear in microseconds.
    const auto gate = builder.WithDvrConfiguration(DvrConfiguration::GetDefaultForDvrType(DvrType::live))
                          .WithMinimumChunkRetrievalRateForReady(boost::none)
                          .WithMinimumDurationToObserveBeforeReady(seconds(1))
                          .WithMaximumDurationToObserveBeforeReady(seconds(3))
                          .Build();
    EXPECT_NE(test::ChunkMachineryPrinted(*gate).find(
                  "isReady=0, minimumChunkRetrievalRateForReady=N/A, minimumDurationToObserveBeforeReady=1000000us, "
                  "maximumDurationToObserveBeforeReady=3000000us"),
              std::string::npos);
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
