#include "EmulationTestSupport.h"

#include "Common/Network/CompositeDispatchStrategyBuilder.h"
#include "Common/Network/DelayDispatchStrategy.h"
#include "Common/Network/SuccessiveDispatchStrategy.h"
#include "Common/Network/ThroughputDispatchStrategy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tavrin {
namespace test {
namespace {

using network::CompositeDispatchStrategyBuilder;
using network::DelayDispatchStrategy;
using network::SuccessiveDispatchStrategy;
using network::ThroughputDispatchStrategy;

// Uniform draws from [0, 1) with a fixed seed: the same sequence on every run.
class SeededRandomGenerator : public random::IRandomFloatGenerator {
public:
    explicit SeededRandomGenerator(uint32_t seed) : engine_(seed) {}

    float GenerateRandomNumber() override { return distribution_(engine_); }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }

private:
    std::mt19937 engine_;
    std::uniform_real_distribution<float> distribution_{0.0f, 1.0f};
};

// How many of `packets` the strategy drops.
uint64_t CountDrops(network::IDispatchingStrategy& strategy, uint64_t packets) {
    uint64_t dropped = 0;
    for (uint64_t sequence = 0; sequence < packets; ++sequence) {
        auto packet = std::make_shared<TestPacket>(sequence, 1200, nullptr);
        microseconds delay(0);
        if (!strategy.ShouldDispatchPacket(packet, &delay)) {
            ++dropped;
        }
        EXPECT_EQ(delay, microseconds(0));
    }
    return dropped;
}

TEST(EmulationStatisticsTest, IndependentLossStaysWithinItsBinomialBounds) {
    constexpr uint64_t kPackets = 50000;
    for (const float rate : {0.001f, 0.01f, 0.05f, 0.2f, 0.5f}) {
        for (const uint32_t seed : {1u, 7u, 2024u}) {
            SeededRandomGenerator generator(seed);
            SuccessiveDispatchStrategy strategy(
                std::shared_ptr<random::IRandomFloatGenerator>(&generator, [](random::IRandomFloatGenerator*) {}), rate,
                1);
            const double mean = kPackets * static_cast<double>(rate);
            const double deviation = std::sqrt(mean * (1.0 - rate));
            const double dropped = static_cast<double>(CountDrops(strategy, kPackets));
            // Five standard deviations: a correct strategy leaves these bounds about once in 1.7 million runs.
            EXPECT_NEAR(dropped, mean, 5 * deviation + 1) << "rate " << rate << ", seed " << seed;
        }
    }
}

TEST(EmulationStatisticsTest, ChainedLossDropsTheShareItsChainsImply) {
    // A draw below the rate drops `count` packets and lets the next `count` pass undrawn; otherwise
    // one packet passes. Of the packets, count * p / (1 + (2 * count - 1) * p) are dropped.
    constexpr uint64_t kPackets = 200000;
    for (const uint32_t count : {2u, 3u, 5u}) {
        for (const float rate : {0.02f, 0.1f}) {
            SeededRandomGenerator generator(count * 97 + 5);
            SuccessiveDispatchStrategy strategy(
                std::shared_ptr<random::IRandomFloatGenerator>(&generator, [](random::IRandomFloatGenerator*) {}), rate,
                count);
            const double share = count * rate / (1.0 + (2.0 * count - 1.0) * rate);
            const double dropped = static_cast<double>(CountDrops(strategy, kPackets)) / kPackets;
            EXPECT_NEAR(dropped, share, share * 0.1) << "count " << count << ", rate " << rate;
        }
    }
}

TEST(EmulationStatisticsTest, DelayAndThroughputAreWhatWasConfigured) {
    // 100,000 bytes/s behind a fixed 40 ms: 1200-byte packets take 12 ms each on the link. They are
    // offered twice as fast as the link carries them, so the link stays busy.
    constexpr float kBitsPerSecond = 800000.0f;
    constexpr uint64_t kPacketBytes = 1200;
    constexpr int64_t kMs = 1000;
    constexpr size_t kPackets = 300;
    EmulatedLink link;
    std::vector<PacketIn> packets;
    for (size_t index = 0; index < kPackets; ++index) {
        packets.push_back(PacketIn{static_cast<int64_t>(index) * 6 * kMs, kPacketBytes});
    }
    const auto result = link.Run(
        CompositeDispatchStrategyBuilder()
            .WithStrategy(std::make_shared<DelayDispatchStrategy>(milliseconds(40)))
            .WithStrategy(std::make_shared<ThroughputDispatchStrategy>(kBitsPerSecond, std::nullopt, link.Clock()))
            .Build(),
        packets, std::chrono::seconds(5));
    ASSERT_EQ(result.departures.size(), kPackets);
    EXPECT_TRUE(result.dropped.empty());
    for (size_t index = 0; index < kPackets; ++index) {
        EXPECT_EQ(result.departures[index].sequence, index);
    }
    // The first packet meets an idle link and waits only for the fixed delay.
    EXPECT_EQ(result.departures.front().atMicroseconds, 40 * kMs);
    const double span =
        static_cast<double>(result.departures.back().atMicroseconds - result.departures.front().atMicroseconds) / 1e6;
    const double bytesPerSecond = static_cast<double>((kPackets - 1) * kPacketBytes) / span;
    EXPECT_NEAR(bytesPerSecond, kBitsPerSecond / 8, kBitsPerSecond / 8 * 0.01);
    // No packet leaves before its arrival plus the fixed delay.
    for (const auto& departure : result.departures) {
        EXPECT_GE(departure.atMicroseconds, packets[departure.sequence].atMicroseconds + 40 * kMs);
    }
}

TEST(EmulationStatisticsTest, ALinkFastEnoughForTheOfferedRateAddsOnlyTheFixedDelay) {
    constexpr int64_t kMs = 1000;
    EmulatedLink link;
    std::vector<PacketIn> packets;
    // 1200 bytes every 20 ms is 60,000 bytes/s on a link of 1,000,000 bytes/s (1 ms per packet).
    for (int64_t index = 0; index < 200; ++index) {
        packets.push_back(PacketIn{index * 20 * kMs, 1200});
    }
    const auto result =
        link.Run(CompositeDispatchStrategyBuilder()
                     .WithStrategy(std::make_shared<DelayDispatchStrategy>(milliseconds(25)))
                     .WithStrategy(std::make_shared<ThroughputDispatchStrategy>(8000000.0f, std::nullopt, link.Clock()))
                     .Build(),
                 packets);
    ASSERT_EQ(result.departures.size(), packets.size());
    for (const auto& departure : result.departures) {
        EXPECT_EQ(departure.atMicroseconds, packets[departure.sequence].atMicroseconds + 25 * kMs);
    }
}

}  // namespace
}  // namespace test
}  // namespace tavrin
