/*
 * Builds the manager with null services and checks the table it has ready straight after
 * construction. The two positive tests walk through rows of input and output protocol, resolve
 * each pair, cast the result to the video or audio strategy and compare the output settings it
 * carries. The last test asks for pairs that must be refused and counts the debug assertions
 * raised by the misses.
 */
#include "Media/Converter/DefaultStreamConversionStrategyManager.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Converter/AudioStreamConversionStrategy.h"
#include "Media/Converter/VideoStreamConversionStrategy.h"

#include <gtest/gtest.h>

#include <set>

namespace tavrin {
namespace media {
namespace converter {
namespace {

using pipeline::MediaProtocol;

// Resolving reads only the table: the services the strategies are built from may be absent here.
std::shared_ptr<DefaultStreamConversionStrategyManager> Manager() {
    return std::make_shared<DefaultStreamConversionStrategyManager>(
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
}

TEST(DefaultStreamConversionStrategyManagerTest, EachRawVideoPairHasAStrategyOfItsOwn) {
    const auto manager = Manager();
    struct Row {
        MediaProtocol input;
        MediaProtocol output;
        uint8_t payloadType;
    };
    // These raw pointers own nothing, and the shared_ptr of one round is gone before the next.
    // Counting distinct addresses therefore relies on the manager, alive for the whole test,
    // holding its strategies.
    std::set<IStreamConversionStrategy*> strategies;
    for (const auto& row :
         {Row{MediaProtocol::kI420, MediaProtocol::kVp8, 100}, Row{MediaProtocol::kNv12, MediaProtocol::kVp8, 100},
          Row{MediaProtocol::kUyvy, MediaProtocol::kVp8, 100}, Row{MediaProtocol::kI420, MediaProtocol::kH264, 101},
          Row{MediaProtocol::kNv12, MediaProtocol::kH264, 101}}) {
        SCOPED_TRACE(::testing::Message() << row.input << ">" << row.output);
        std::shared_ptr<IStreamConversionStrategy> strategy;
        // ASSERT rather than EXPECT, because after a miss the pointer would still be null and the
        // lines below use it.
        ASSERT_TRUE(manager->TryResolve(row.input, row.output, &strategy));
        // The output getters belong to the concrete class, so the interface pointer is cast first;
        // a strategy of another kind gives null here.
        const auto video = std::dynamic_pointer_cast<VideoStreamConversionStrategy>(strategy);
        ASSERT_TRUE(video);
        EXPECT_EQ(video->GetOutputProtocol(), row.output);
        EXPECT_EQ(video->GetOutputPayloadType(), row.payloadType);
        strategies.insert(strategy.get());
    }
    // Five rows must give five addresses. If I420>VP8 and NV12>VP8 shared an object, the set would
    // hold four.
    EXPECT_EQ(strategies.size(), 5U);
}

TEST(DefaultStreamConversionStrategyManagerTest, EachAudioPairHasAStrategyOfItsOwnAtItsClockRate) {
    const auto manager = Manager();
    struct Row {
        MediaProtocol input;
        MediaProtocol output;
        uint32_t payloadType;
        uint64_t clockRate;
    };
    std::set<IStreamConversionStrategy*> strategies;
    // The clock rate belongs to the pair, not to one side: PCM runs at 48000 towards Opus but at
    // 8000 towards PCMU, and Opus output is at 8000 when it comes from PCMU.
    for (const auto& row : {Row{MediaProtocol::kPcmu, MediaProtocol::kOpus, 111, 8000},
                            Row{MediaProtocol::kPcm, MediaProtocol::kOpus, 111, 48000},
                            Row{MediaProtocol::kPcm, MediaProtocol::kPcmu, 0, 8000},
                            Row{MediaProtocol::kOpus, MediaProtocol::kPcmu, 0, 8000}}) {
        SCOPED_TRACE(::testing::Message() << row.input << ">" << row.output);
        std::shared_ptr<IStreamConversionStrategy> strategy;
        ASSERT_TRUE(manager->TryResolve(row.input, row.output, &strategy));
        const auto audio = std::dynamic_pointer_cast<AudioStreamConversionStrategy>(strategy);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->GetOutputProtocol(), row.output);
        EXPECT_EQ(audio->GetOutputPayloadType(), row.payloadType);
        EXPECT_EQ(audio->GetClockRate(), row.clockRate);
        strategies.insert(strategy.get());
    }
    EXPECT_EQ(strategies.size(), 4U);
}

TEST(DefaultStreamConversionStrategyManagerTest, PairsOutsideTheTableAndReversedPairsHaveNone) {
    const auto manager = Manager();
    // Must exist before the first miss, since a miss raises a debug assertion that has to be
    // expected and counted.
    const tavrin::test::ExpectedDebugAssertions reports;
    // H264>NV12, Opus>PCM and PCMU>PCM are reversals of pairs that resolve above; UYVY>H264 and
    // VP8>H264 are in neither list in either direction.
    for (const auto& pair : {std::make_pair(MediaProtocol::kUyvy, MediaProtocol::kH264),
                             std::make_pair(MediaProtocol::kH264, MediaProtocol::kNv12),
                             std::make_pair(MediaProtocol::kVp8, MediaProtocol::kH264),
                             std::make_pair(MediaProtocol::kOpus, MediaProtocol::kPcm),
                             std::make_pair(MediaProtocol::kPcmu, MediaProtocol::kPcm)}) {
        // Declared anew in each round, so a null afterwards belongs to this miss and not to an
        // earlier one.
        std::shared_ptr<IStreamConversionStrategy> strategy;
        EXPECT_FALSE(manager->TryResolve(pair.first, pair.second, &strategy));
        EXPECT_EQ(strategy, nullptr);
    }
    EXPECT_EQ(reports.Count(), 5U);
}

}  // namespace
}  // namespace converter
}  // namespace media
}  // namespace tavrin
