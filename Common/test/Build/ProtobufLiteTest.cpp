/*
 * Serializes a generated protobuf message and parses it back, pinning the first wire bytes. The id
 * needs more than 32 bits and the payload starts with a zero byte, so a truncated value would
 * show.
 */
#include "probe.pb.h"

#include <gtest/gtest.h>

namespace {

TEST(ProtobufLiteTest, GeneratedMessageRoundTrips) {
    tavrin::buildprobe::Probe probe;
    probe.set_name("kovra");
    probe.set_id(1ull << 40);
    probe.set_payload(std::string("\0\1\2", 3));

    const std::string wire = probe.SerializeAsString();
    // Field 1, wire type 2, length 5: the encoding is protobuf's, not ours.
    ASSERT_GE(wire.size(), 7u);
    EXPECT_EQ(wire.substr(0, 7), std::string("\x0a\x05kovra", 7));

    tavrin::buildprobe::Probe parsed;
    ASSERT_TRUE(parsed.ParseFromString(wire));
    EXPECT_EQ(parsed.name(), "kovra");
    EXPECT_EQ(parsed.id(), 1ull << 40);
    EXPECT_EQ(parsed.payload(), std::string("\0\1\2", 3));
}

}  // namespace
