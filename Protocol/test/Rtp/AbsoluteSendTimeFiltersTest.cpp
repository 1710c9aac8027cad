// The abs-send-time element (id 3, 24-bit 6.18 fixed-point seconds) written into outgoing RTP
// payloads and taken out of incoming ones: the value against hand-worked times, replaced in place,
// both block forms, blocks that cannot carry or be read, short payloads, other media passed as
// they are, and containers keeping their assembly line.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/PayloadBuilder.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "Rtp/AbsoluteSendTimeHeaderExtensionRemovingFilter.h"
#include "Rtp/AbsoluteSendTimeStampingFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::Payload;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::ToHex;
using PayloadForm = AbsoluteSendTimeStampingFilter<const std::shared_ptr<Payload>&>;
using ContainerForm = AbsoluteSendTimeStampingFilter<pipeline::PayloadContainer&&>;

// An RTP payload whose data begins with the block (hex) and goes on with the rest (hex); the
// nominal block size when given, else the block's.
std::shared_ptr<Payload> PayloadOf(const std::string& block, const std::string& rest, int nominalSize = -1,
                                   pipeline::MediaType type = pipeline::MediaType::kRtp) {
    pipeline::rtp::RtpPayloadInfo info;
    auto bytes = FromHex(block);
    info.extensionHeaderSize = static_cast<uint32_t>(nominalSize >= 0 ? nominalSize : static_cast<int>(bytes.size()));
    const auto after = FromHex(rest);
    bytes.insert(bytes.end(), after.begin(), after.end());
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(type)
        .WithMediaData(protocol::test::BufferOf(bytes))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type))
        .BuildPayload();
}

class AbsoluteSendTimeFiltersTest : public ::testing::Test {
protected:
    // The payloads the filter passes on.
    template <typename Filter>
    std::vector<std::shared_ptr<Payload>> Run(Filter& filter, const std::shared_ptr<Payload>& payload) {
        std::vector<std::shared_ptr<Payload>> out;
        filter.ApplyFilter(payload, [&out](const std::shared_ptr<Payload>& p) { out.push_back(p); });
        return out;
    }

    // Steady clock at 1.5 s: abs-send-time 0x060000.
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>(1500000);
    std::shared_ptr<const parsing::ExtendedPayloadBuilderFactory> builders_ =
        std::make_shared<parsing::ExtendedPayloadBuilderFactory>(std::make_shared<memory::BufferFactory>(),
                                                                 parsing::RtpHeaderExtensionWriter());
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
};

TEST_F(AbsoluteSendTimeFiltersTest, SendTimeIsTheLowSixSecondBitsAndTopEighteenFractionBits) {
    const std::vector<std::pair<int64_t, uint32_t>> cases = {
        {0, 0x000000},        {250000, 0x010000},   {1500000, 0x060000},
        {63999999, 0xffffff}, {64000000, 0x000000}, {1000000000, 0xa00000},  // 1,000 s: 1,000 mod 64 = 40 seconds
        {3, 0x000000},        {4, 0x000001},                                 // 2^-18 s is 3.81 us
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AbsoluteSendTimeStamper::ToAbsoluteSendTime(std::chrono::microseconds(c.first)), c.second)
            << c.first << " us";
    }
}

TEST_F(AbsoluteSendTimeFiltersTest, StampingAddsOrReplacesTheElementInEitherForm) {
    struct Case {
        const char* name;
        std::string block;
        std::string expected;  // the block passed on
    };
    const std::vector<Case> cases = {
        {"no block: a one-byte block", "", "bede0001 32060000"},
        {"ids 1, 3, 5: 3 replaced in place", "bede0003 10aa32aa bbcc5206 41900000",
         "bede0003 10aa3206 00005206 41900000"},
        {"appended after others", "bede0001 52064190", "bede0002 52064190 32060000"},
        {"two-byte form", "10000002 0303aabb cc000000", "10000002 03030600 00000000"},
        {"unreadable block: only the new element", "bede0001 35aabbcc", "bede0001 32060000"},
        {"a profile without elements: kept, nothing added", "abcd0001 11223344", "abcd0001 11223344"},
    };
    PayloadForm filter(clock_, builders_, logger_);
    tavrin::test::ExpectedDebugAssertions unreadable;  // the block reader reports the bad element
    for (const auto& c : cases) {
        const auto out = Run(filter, PayloadOf(c.block, "8899"));
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(ToHex(BytesOf(out[0]->GetBuffer2())), ToHex(FromHex(c.expected + "8899"))) << c.name;
        EXPECT_EQ(out[0]->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, FromHex(c.expected).size()) << c.name;
    }
    EXPECT_EQ(filter.GetPotentialSizeAddedToContainer(), 12u);

    const auto srtp = PayloadOf("", "8899", -1, pipeline::MediaType::kSrtp);
    const auto passed = Run(filter, srtp);
    ASSERT_EQ(passed.size(), 1u);
    EXPECT_EQ(passed[0], srtp);
    EXPECT_TRUE(Run(filter, PayloadOf("bede", "", 12)).empty()) << "shorter than its block";
}

TEST_F(AbsoluteSendTimeFiltersTest, StampingContainersKeepTheirAssemblyLine) {
    ContainerForm filter(clock_, builders_, logger_);
    const auto assemblyLine = PayloadOf("", "77");
    std::vector<pipeline::PayloadContainer> out;
    filter.ApplyFilter(pipeline::PayloadContainer(PayloadOf("", "8899"), assemblyLine),
                       [&out](pipeline::PayloadContainer&& c) { out.push_back(std::move(c)); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(ToHex(BytesOf(out[0].payload->GetBuffer2())), "bede0001320600008899");
    EXPECT_EQ(out[0].assemblyLinePayload, assemblyLine);
}

TEST_F(AbsoluteSendTimeFiltersTest, RemovingTakesOutTheFirstSendTimeElement) {
    struct Case {
        const char* name;
        std::string block;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"between others", "bede0003 10aa32aa bbcc5206 41900000", "bede0002 10aa5206 41900000"},
        {"only the first of two", "bede0002 32aabbcc 32ddeeff", "bede0001 32ddeeff"},
        {"none: rebuilt the same", "bede0001 52064190", "bede0001 52064190"},
        {"the only one: the block goes", "bede0001 32aabbcc", ""},
        {"two-byte form", "10000003 0303aabb cc050306 41900000", "10000002 05030641 90000000"},
    };
    AbsoluteSendTimeHeaderExtensionRemovingFilter filter(builders_, logger_);
    tavrin::test::ExpectedDebugAssertions unreadable;  // the block reader reports the bad element
    for (const auto& c : cases) {
        const auto out = Run(filter, PayloadOf(c.block, "8899"));
        ASSERT_EQ(out.size(), 1u) << c.name;
        EXPECT_EQ(ToHex(BytesOf(out[0]->GetBuffer2())), ToHex(FromHex(c.expected + "8899"))) << c.name;
        EXPECT_EQ(out[0]->GetPayloadInfo().GetRtpInfo().extensionHeaderSize, FromHex(c.expected).size()) << c.name;
    }
    for (const auto& same : {PayloadOf("", "8899"), PayloadOf("bede0001 35aabbcc", "8899"),
                             PayloadOf("bede0001 32aabbcc", "", -1, pipeline::MediaType::kSrtp)}) {
        const auto out = Run(filter, same);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], same) << "no block, an unreadable one, or not RTP";
    }
    EXPECT_TRUE(Run(filter, PayloadOf("bede0001 32aa", "", 12)).empty()) << "10 bytes, block of 12";
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
