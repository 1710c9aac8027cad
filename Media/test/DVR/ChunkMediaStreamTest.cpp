/*
 * Checks who owns the disposable list behind a ChunkMediaStream. A stream built with a list hands
 * the same one to a copy made with other time bases, so its disposables run once, when the last
 * holder goes. A counter raised by a test disposable makes that moment visible, and a second test
 * goes the same way without a list.
 */
#include "ChunkMachineryTestDoubles.h"
#include "Media/DVR/ChunkMediaStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

class ChunkMediaStreamTest : public ::testing::Test {
protected:
    // The list holds a single disposable that adds one to disposals_ when it is disposed, so the
    // counter tells how often a list was released.
    std::unique_ptr<disposable::DisposableList> CountingList() {
        auto list = std::make_unique<disposable::DisposableList>();
        list->AddDisposable(services_.disposableFactory->CreateAllDisposable([this] { ++disposals_; }));
        return list;
    }

    ChunkMediaStream::TimeBaseObservables TimeBases() {
        ChunkMediaStream::TimeBaseObservables timeBases;
        timeBases.emplace_back(
            pipeline::MediaType::kVideo,
            services_.observableFactory->CreateSubject<ChunkMediaStream::TimeBaseWithRtp, std::exception>());
        timeBases.emplace_back(
            pipeline::MediaType::kAudio,
            services_.observableFactory->CreateSubject<ChunkMediaStream::TimeBaseWithRtp, std::exception>());
        return timeBases;
    }

    // Must stay declared before preRoll_ and durations_, whose initializers call its
    // observableFactory; members are initialized in declaration order.
    test::ChunkMachineryServices services_;
    int disposals_ = 0;
    std::shared_ptr<ChunkMediaStream::DurationSubject> preRoll_ =
        services_.observableFactory->CreateSubject<std::chrono::microseconds, std::exception>();
    std::shared_ptr<ChunkMediaStream::DurationSubject> durations_ =
        services_.observableFactory->CreateSubject<std::chrono::microseconds, std::exception>();
};

TEST_F(ChunkMediaStreamTest, ACopyWithNewTimeBasesSharesTheChainWhichGoesWithTheLastCopy) {
    auto list = CountingList();
    auto timeBases = TimeBases();
    auto original =
        std::make_shared<ChunkMediaStream>(nullptr, preRoll_, durations_, std::move(list), std::move(timeBases));
    // The constructor takes both arguments over, which leaves the local pointer null and the local
    // vector empty.
    EXPECT_FALSE(list);
    EXPECT_TRUE(timeBases.empty());
    ASSERT_EQ(original->timeBaseObservables.size(), 2u);
    EXPECT_EQ(original->timeBaseObservables[0].first, pipeline::MediaType::kVideo);
    EXPECT_EQ(original->timeBaseObservables[1].first, pipeline::MediaType::kAudio);

    auto copy = original->CreateChunkMediaStreamWithUpdatedObservables({});
    EXPECT_TRUE(copy->timeBaseObservables.empty());
    EXPECT_EQ(original->timeBaseObservables.size(), 2u);
    EXPECT_EQ(copy->disposables, original->disposables);
    EXPECT_EQ(copy->preRollOffsetFromSegmentStartSubject, preRoll_);
    EXPECT_EQ(copy->segmentDurationSubject, durations_);
    // One reference per stream and none elsewhere, so the two resets below decide when the list
    // goes.
    EXPECT_EQ(original->disposables.use_count(), 2);

    original.reset();
    // The copy still holds the list, so nothing may be disposed yet.
    EXPECT_EQ(disposals_, 0);
    copy.reset();
    EXPECT_EQ(disposals_, 1);
}

TEST_F(ChunkMediaStreamTest, WithoutADisposableListNothingIsDisposed) {
    auto stream = std::make_shared<ChunkMediaStream>(nullptr, preRoll_, durations_,
                                                     std::unique_ptr<disposable::DisposableList>(), TimeBases());
    EXPECT_FALSE(stream->disposables);
    const auto copy = stream->CreateChunkMediaStreamWithUpdatedObservables(TimeBases());
    // A missing list stays missing in the copy; no empty one is created in its place.
    EXPECT_FALSE(copy->disposables);
    stream.reset();
    EXPECT_EQ(disposals_, 0);
}

}  // namespace
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
