/*
 * Exercises the registry of conversion strategies, the no-operation strategy and the list check of
 * the helper. Strategies are added under an ordered pair of protocols and found again by the same
 * pair; a second registration throws, and a failed lookup returns false with a warning and a debug
 * assertion. No-operation strategies serve as cheap entries, told apart by their addresses. One
 * test lets eight threads register the same pair at once. The helper test covers lists of one,
 * several and no elements.
 */
#include "Media/Converter/StreamConversionStrategyManager.h"

#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Media/Converter/NoOperationStreamConversionStrategy.h"
#include "Media/Converter/StreamConversionStrategyHelper.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace converter {
namespace {

using pipeline::MediaProtocol;

TEST(StreamConversionStrategyManagerTest, ResolvesEachRegisteredPairInItsDirectionOnly) {
    StreamConversionStrategyManager manager;
    // Two separate objects, so that comparing pointers shows which registration answered.
    const auto toOpus = std::make_shared<NoOperationStreamConversionStrategy>();
    const auto toPcmu = std::make_shared<NoOperationStreamConversionStrategy>();
    manager.AddStrategy(MediaProtocol::kPcm, MediaProtocol::kOpus, toOpus);
    manager.AddStrategy(MediaProtocol::kOpus, MediaProtocol::kPcmu, toPcmu);

    // One variable serves all the lookups on purpose: after the second hit it holds toPcmu, and
    // the misses below must leave that in place.
    std::shared_ptr<IStreamConversionStrategy> found;
    ASSERT_TRUE(manager.TryResolve(MediaProtocol::kPcm, MediaProtocol::kOpus, &found));
    EXPECT_EQ(found, toOpus);
    ASSERT_TRUE(manager.TryResolve(MediaProtocol::kOpus, MediaProtocol::kPcmu, &found));
    EXPECT_EQ(found, toPcmu) << "a registered no-operation strategy resolves like any other";
    EXPECT_FALSE(found->NeedsConversion(nullptr));

    // The captures start after the successful lookups, so the two warnings and the count of 2 stem
    // from the misses alone.
    const tavrin::test::CapturedWarnings warnings;
    const tavrin::test::ExpectedDebugAssertions reports;
    // PCM>opus is registered, opus>PCM is not: the order of the pair is part of the key.
    EXPECT_FALSE(manager.TryResolve(MediaProtocol::kOpus, MediaProtocol::kPcm, &found));
    EXPECT_FALSE(manager.TryResolve(MediaProtocol::kPcmu, MediaProtocol::kOpus, &found));
    EXPECT_EQ(found, toPcmu) << "a miss leaves the out-parameter as it was";
    EXPECT_TRUE(warnings.Contains("No strategy defined for [opus]>[PCM]"));
    EXPECT_TRUE(warnings.Contains("No strategy defined for [PCMU]>[opus]"));
    EXPECT_EQ(reports.Count(), 2U);
}

TEST(StreamConversionStrategyManagerTest, ASecondRegistrationOfAPairThrowsAndTheFirstStays) {
    StreamConversionStrategyManager manager;
    const auto first = std::make_shared<NoOperationStreamConversionStrategy>();
    manager.AddStrategy(MediaProtocol::kPcm, MediaProtocol::kOpus, first);
    // A try block instead of EXPECT_THROW, because the message must name the pair as well. FAIL()
    // leaves the test at once if nothing is thrown.
    try {
        manager.AddStrategy(MediaProtocol::kPcm, MediaProtocol::kOpus,
                            std::make_shared<NoOperationStreamConversionStrategy>());
        FAIL() << "registered twice";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("Strategy for [PCM]>[opus] already registered"),
                  std::string::npos);
    }
    // The failed registration must not have replaced or removed the entry, so the lookup has to
    // return the first object.
    std::shared_ptr<IStreamConversionStrategy> found;
    ASSERT_TRUE(manager.TryResolve(MediaProtocol::kPcm, MediaProtocol::kOpus, &found));
    EXPECT_EQ(found, first);
}

// One bucket lock covers the search and the insertion: of many racing registrations of a pair one wins.
TEST(StreamConversionStrategyManagerTest, ConcurrentRegistrationsOfOnePairLetExactlyOneSucceed) {
    StreamConversionStrategyManager manager;
    std::atomic<int> succeeded{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < 8; ++index) {
        // The lambdas hold references to locals of the test, which is valid because the threads
        // are joined before those go out of scope.
        threads.emplace_back([&manager, &succeeded] {
            try {
                manager.AddStrategy(MediaProtocol::kNv12, MediaProtocol::kVp8,
                                    std::make_shared<NoOperationStreamConversionStrategy>());
                ++succeeded;
            } catch (const system::TavrinException&) {
            }
            // Looks up a pair nobody registers while other threads may still be inserting, so
            // reads and writes overlap. The result is ignored.
            std::shared_ptr<IStreamConversionStrategy> found;
            // A miss raises a debug assertion, so it has to be expected here too; the count is not
            // checked.
            const tavrin::test::ExpectedDebugAssertions misses;
            manager.TryResolve(MediaProtocol::kNv12, MediaProtocol::kH264, &found);
        });
    }
    // Joining makes the counter final before it is read, and destroying a std::thread that is
    // still joinable would end the process.
    for (auto& thread : threads) {
        thread.join();
    }
    // One of the eight gets through; the other seven end in the empty catch.
    EXPECT_EQ(succeeded.load(), 1);
}

// NeedsConversion says no even without a subscription, so reaching Convert is an error by the
// caller and throws before the null arguments matter.
TEST(StreamConversionStrategyManagerTest, TheNoOperationStrategyNeverConverts) {
    NoOperationStreamConversionStrategy strategy;
    EXPECT_FALSE(strategy.NeedsConversion(nullptr));
    try {
        strategy.Convert(nullptr, nullptr, nullptr, nullptr, nullptr);
        FAIL() << "converted";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("No operation conversion should never be called"),
                  std::string::npos);
    }
}

TEST(StreamConversionStrategyHelperTest, AcceptsNonEmptyListsAndWarnsAboutAllButTheFirst) {
    const auto logger = std::make_shared<logging::Logger>("Helper", boost::none, false);
    // Covers the whole test: the count of 0 after the single-element list shows that the warnings
    // checked later come from the longer lists.
    const tavrin::test::CapturedWarnings warnings;
    EXPECT_TRUE(StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        std::vector<MediaProtocol>{MediaProtocol::kH264}, "output media protocol", logger));
    EXPECT_EQ(warnings.Count(), 0U);

    // Extra elements do not make the list unusable: the result is still true, and the warning
    // gives the count, the caller's label and the elements in their order.
    EXPECT_TRUE(StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        std::vector<MediaProtocol>{MediaProtocol::kNv12, MediaProtocol::kI420, MediaProtocol::kVp8},
        "input media protocol", logger));
    EXPECT_TRUE(
        warnings.Contains("Input SDP has [3] [input media protocol] elements: [NV12, I420, VP8], but all "
                          "after the first will be ignored"));
    EXPECT_TRUE(StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        std::vector<protocol::sdp::SdpRtpPayloadType>{101, 100}, "output RTP payload types", logger));
    EXPECT_TRUE(warnings.Contains("Input SDP has [2] [output RTP payload types] elements: [101, 100]"));

    // An empty list is the one case that returns false. It is reported as a debug assertion with
    // the caller's label in it.
    const tavrin::test::ExpectedDebugAssertions reports;
    EXPECT_FALSE(StreamConversionStrategyHelper::TestIfVectorNonEmptyAndWarnIfNotOneElement(
        std::vector<protocol::sdp::SdpRtpPayloadType>{}, "input RTP payload type", logger));
    EXPECT_EQ(reports.CountContaining(
                  "Must have at least one [input RTP payload type] element (all after the first will be ignored)"),
              1U);
}

}  // namespace
}  // namespace converter
}  // namespace media
}  // namespace tavrin
