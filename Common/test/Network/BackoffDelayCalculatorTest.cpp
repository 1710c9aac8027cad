/*
 * Checks the random delay between retries, which is a draw from 0 to 1 times a cap that doubles
 * with each retry up to a maximum. A generator with a fixed draw makes the delay exact, so the cap
 * itself can be tested; with the real generator only the bounds can be.
 */
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Random/IRandomFloatGenerator.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace tavrin {
namespace network {
namespace {

using std::chrono::milliseconds;

// Always draws the same number, so a delay is exactly draw times the cap.
class FixedGenerator : public random::IRandomFloatGenerator {
public:
    explicit FixedGenerator(float value) : value_(value) {}
    float GenerateRandomNumber() override { return value_; }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }

private:
    float value_;
};

TEST(BackoffDelayCalculatorTest, CapIsTheSmallerOfMaximumAndDoubledBase) {
    struct Case {
        uint64_t retry;
        int64_t base;
        int64_t maximum;
        int64_t expectedAtOne;
    };
    // expectedAtOne is the cap itself, since a draw of 1 returns all of it. Retry 3 gives 1000 x 8
    // = 8000, while retry 10 gives 1024000 and is cut to 60000.
    const Case cases[] = {
        {0, 1000, 60000, 1000},    // retry 0 waits up to the base
        {3, 1000, 60000, 8000},    // doubled once per retry
        {10, 1000, 60000, 60000},  // 2^10 x 1000 is past the maximum
        {63, 1000, 60000, 60000},  // the product saturates instead of overflowing
        {64, 1, 60000, 60000},     // past 63 retries the maximum applies whatever the base
        {1000, 0, 60000, 60000},
        {5, 1000, 0, 0},  // a maximum of 0 makes every delay 0
        {62, std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max(),
         std::numeric_limits<int64_t>::max()},
    };
    for (const auto& testCase : cases) {
        BackoffDelayCalculator atOne(std::make_shared<FixedGenerator>(1.0f), milliseconds(testCase.maximum));
        BackoffDelayCalculator atZero(std::make_shared<FixedGenerator>(0.0f), milliseconds(testCase.maximum));
        BackoffDelayCalculator atHalf(std::make_shared<FixedGenerator>(0.5f), milliseconds(testCase.maximum));
        // In the last case the cap is the largest int64_t, which a double can only round up to
        // 2^63. The result must still be that largest value and not overflow on the way back.
        EXPECT_EQ(atOne.CalculateDelay(testCase.retry, milliseconds(testCase.base)).count(), testCase.expectedAtOne)
            << "retry " << testCase.retry;
        EXPECT_EQ(atZero.CalculateDelay(testCase.retry, milliseconds(testCase.base)).count(), 0);
        // Below 2^52 a double holds both the cap and its half exactly, so the rounded half can be
        // compared; the huge cap is left out.
        if (testCase.expectedAtOne < (int64_t{1} << 52)) {
            // Adding 1 before halving rounds an odd cap's half up; an even one is unaffected, as
            // in (1000 + 1) / 2 = 500.
            EXPECT_EQ(atHalf.CalculateDelay(testCase.retry, milliseconds(testCase.base)).count(),
                      (testCase.expectedAtOne + 1) / 2)
                << "retry " << testCase.retry;
        }
    }
}

TEST(BackoffDelayCalculatorTest, FactoryCalculatorsStayWithinTheirBounds) {
    const BackoffDelayCalculatorFactory factory(std::make_shared<random::RandomNumberGeneratorFactory>());
    EXPECT_EQ(BackoffDelayCalculatorFactory::kDefaultMaximumDelay, milliseconds(60000));
    const auto calculator = factory.CreateBackoffDelayCalculator(BackoffDelayCalculatorFactory::kDefaultMaximumDelay);
    bool sawNonZero = false;
    // Runs past retry 63, where shifting a 64-bit value by the retry number would no longer be
    // defined.
    for (uint64_t retry = 0; retry < 80; ++retry) {
        const auto delay = calculator->CalculateDelay(retry, milliseconds(1000));
        // 1000 << 5 is 32000 and still under the maximum; 1000 << 6 would be 64000, so from retry
        // 6 on the cap is 60000.
        const int64_t cap = retry < 6 ? (int64_t{1000} << retry) : 60000;
        EXPECT_GE(delay.count(), 0);
        EXPECT_LE(delay.count(), cap) << "retry " << retry;
        // Without this, a calculator that returned 0 each time would pass both bounds.
        sawNonZero = sawNonZero || delay.count() > 0;
    }
    EXPECT_TRUE(sawNonZero);
}

}  // namespace
}  // namespace network
}  // namespace tavrin
