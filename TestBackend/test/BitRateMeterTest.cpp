// The backend's bit-rates: the bytes over the span they cover, nothing before two packets.
#include "BitRateMeter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavrin {
namespace testbackend {
namespace {

TEST(BitRateMeterTest, NothingBeforeTwoPackets) {
    BitRateMeter meter;
    EXPECT_EQ(meter.GetKilobitsPerSecond(), 0);
    meter.Count(1000);
    EXPECT_EQ(meter.GetKilobitsPerSecond(), 0);
    EXPECT_EQ(meter.GetBytes(), 1000U);
    EXPECT_EQ(meter.GetPackets(), 1U);
    EXPECT_EQ(BitRateMeter::Describe(meter, meter), "0.0 kbit/s video, 0.0 kbit/s audio");
}

// Three packets of 1000 bytes 100 ms apart send 2000 bytes in 200 ms, 80 kbit/s: the last packet's bytes
// lie beyond the span, so the rate is not 120 kbit/s. The sleeps only lengthen the span, lowering the rate.
TEST(BitRateMeterTest, TheBytesOverTheSpanTheyCover) {
    BitRateMeter meter;
    for (int packet = 0; packet < 3; ++packet) {
        if (packet > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        meter.Count(1000);
    }
    EXPECT_LE(meter.GetKilobitsPerSecond(), 80.0 + 1e-9);
    EXPECT_GT(meter.GetKilobitsPerSecond(), 60.0) << "a loaded machine may stretch the sleeps, not by a quarter";
    EXPECT_EQ(meter.GetBytes(), 3000U);
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
