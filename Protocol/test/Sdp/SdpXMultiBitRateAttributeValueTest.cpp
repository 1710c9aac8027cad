/*
 * Checks how an x-mbr attribute line becomes a layer: a numeric key, a list of parameters in the
 * order read, and typed members filled from those that convert. A value that does not convert
 * leaves its member empty but stays in the list, so the line can be written back unchanged. The
 * last test covers how layers compare and which descriptions holding them can be read.
 */
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpXMultiBitRateAttributeValue.h"

#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {
namespace {

// Gives null when the line cannot be read or holds another kind of value, so a caller has to check
// before it dereferences the layer.
std::shared_ptr<SdpXMultiBitRateAttributeValue> ReadLayer(const SdpCodecTestSupport& support, const std::string& line) {
    const auto value = std::dynamic_pointer_cast<SdpAttributeLineValue>(support.ReadLine(line));
    return value == nullptr ? nullptr
                            : std::dynamic_pointer_cast<SdpXMultiBitRateAttributeValue>(value->GetAttributeValue());
}

// Names match without regard to case: "BitRate=500000" fills the bitrate, and the later
// "bitrate=9" does not replace it.
TEST(SdpXMultiBitRateAttributeValueTest, KnownParametersFillTheirTypedMembersFromTheFirstOccurrence) {
    const SdpCodecTestSupport support;
    const auto layer = ReadLayer(support,
                                 "a=x-mbr:3 index=2;BitRate=500000;bitrate=9;mediaProtocol=h264;keyFramePeriod=2000;"
                                 "preferredVideoEncoder=X264;resolution=720;framesPerSecond=30;resample=30/15;"
                                 "variableBitrate=TRUE;minBitrate=100000;playoutBuffer=150;custom=1");
    ASSERT_NE(layer, nullptr);
    const auto& parameters = layer->GetParameters();
    EXPECT_EQ(layer->GetKey(), 3u);
    // An empty optional never equals a value, so comparisons like this one need no has_value check
    // first.
    EXPECT_EQ(parameters.GetIndex(), uint64_t{2});
    ASSERT_TRUE(parameters.GetBitrate().has_value());
    EXPECT_EQ(parameters.GetBitrate()->GetValue(), 500000u);
    ASSERT_TRUE(parameters.GetMediaProtocol().has_value());
    EXPECT_EQ(parameters.GetMediaProtocol()->GetValue(), pipeline::MediaProtocol::kH264);
    EXPECT_EQ(parameters.GetMediaProtocol()->GetText(), "h264");
    EXPECT_TRUE(parameters.GetKeyFramePeriod() == std::chrono::milliseconds(2000));
    ASSERT_TRUE(parameters.GetPreferredVideoEncoder().has_value());
    EXPECT_EQ(parameters.GetPreferredVideoEncoder()->GetValue(), SdpEncoderType::kX264);
    EXPECT_EQ(parameters.GetResolution(), uint64_t{720});
    EXPECT_EQ(parameters.GetFramesPerSecond(), uint64_t{30});
    ASSERT_TRUE(parameters.GetResample().has_value());
    // The fraction is kept as written: 30/15 is not reduced to 2/1.
    EXPECT_EQ(parameters.GetResample()->numerator, 30);
    EXPECT_EQ(parameters.GetResample()->denominator, 15);
    EXPECT_TRUE(parameters.GetVariableBitrate() == SdpBool(true));
    ASSERT_TRUE(parameters.GetMinBitrate().has_value());
    EXPECT_EQ(parameters.GetMinBitrate()->GetValue(), 100000u);
    EXPECT_TRUE(parameters.GetPlayoutBuffer() == std::chrono::milliseconds(150));
    // Both bitrate entries count, as does the unknown "custom", which stays last because the list
    // keeps the order of the line.
    ASSERT_EQ(parameters.GetParameters().size(), 13u);
    EXPECT_TRUE(parameters.GetParameters().back().first.IsUnknown());
}

TEST(SdpXMultiBitRateAttributeValueTest, ValuesThatDoNotConvertLeaveTheirMembersEmptyAndAreKept) {
    const SdpCodecTestSupport support;
    const std::string line = "a=x-mbr:0 bitrate=1.5;resample=1/0;variableBitrate=;mediaProtocol=VP10;index=-1";
    const auto layer = ReadLayer(support, line);
    ASSERT_NE(layer, nullptr);
    const auto& parameters = layer->GetParameters();
    EXPECT_FALSE(parameters.GetBitrate().has_value());
    EXPECT_FALSE(parameters.GetResample().has_value());
    EXPECT_FALSE(parameters.GetVariableBitrate().has_value());
    EXPECT_FALSE(parameters.GetIndex().has_value());
    // Unlike the other values, an unknown protocol name still fills its member, with kUndefined as
    // the value.
    ASSERT_TRUE(parameters.GetMediaProtocol().has_value());
    EXPECT_EQ(parameters.GetMediaProtocol()->GetValue(), pipeline::MediaProtocol::kUndefined);
    EXPECT_EQ(support.WriteLine(*support.ReadLine(line)), line);
}

TEST(SdpXMultiBitRateAttributeValueTest, LayersAreKeyedByTheirKey) {
    const SdpCodecTestSupport support;
    const auto a = ReadLayer(support, "a=x-mbr:1 bitrate=1");
    const auto b = ReadLayer(support, "a=x-mbr:1 bitrate=2");
    const auto c = ReadLayer(support, "a=x-mbr:2 bitrate=1");
    EXPECT_TRUE(a->KeyEquals(*b));
    // Equal keys must hash alike even though the bitrates differ. Nothing is asked of the hash for
    // key 2, as unequal keys may collide.
    EXPECT_EQ(a->KeyHash(), b->KeyHash());
    EXPECT_FALSE(a->KeyEquals(*c));
    // Here the layer stands before any m= line and has no parameters, and the whole description is
    // refused.
    EXPECT_EQ(support.Read("v=0\na=x-mbr:1\n"), nullptr);
    EXPECT_NE(support.Read("v=0\nm=video 9 RTP/AVP 96\na=x-mbr:1 bitrate=1\na=x-mbr:2 bitrate=2\n"), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
