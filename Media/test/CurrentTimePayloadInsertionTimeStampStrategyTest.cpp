#include "Media/CurrentTimePayloadInsertionTimeStampStrategy.h"

#include "Pipeline/PayloadBuilder.h"

#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace tavrin {
namespace media {
namespace {

TEST(CurrentTimePayloadInsertionTimeStampStrategyTest, EveryPayloadIsInsertedAtTheMomentOfTheQuestion) {
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(5000000);
    const CurrentTimePayloadInsertionTimeStampStrategy strategy(clock);
    const std::shared_ptr<const pipeline::Payload> payload =
        pipeline::PayloadBuilder().WithTimeStamp(std::chrono::microseconds(42)).BuildPayload();

    struct Row {
        std::chrono::microseconds advance;
        std::shared_ptr<const pipeline::Payload> payload;
    };
    // The same payload asked again, a null payload, and a clock that has not moved.
    const Row rows[] = {
        {std::chrono::microseconds(0), payload},
        {std::chrono::microseconds(20000), payload},
        {std::chrono::microseconds(0), nullptr},
        {std::chrono::microseconds(1), nullptr},
    };
    for (const auto& row : rows) {
        clock->Advance(row.advance);
        const auto stamp = strategy.TryGetInsertionTimeStamp(row.payload);
        ASSERT_TRUE(stamp.has_value());
        EXPECT_EQ(*stamp, clock->GetSteadyClockTimePoint());
    }
}

}  // namespace
}  // namespace media
}  // namespace tavrin
