// Sender-report filters: re-issued under another SSRC, held back for a delay on a settable clock,
// the queue's bound.
#include "Common/Logging/Logger.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Pipeline/Generic/EmptySink.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessage.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportDelayFilter.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportSsrcChangingFilter.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using Packet = std::shared_ptr<RtcpSenderReportPacket>;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;

class RecordingSink final : public pipeline::generic::ISink<const Packet> {
public:
    void Sink(const Packet& packet) override { received.push_back(packet); }
    std::vector<Packet> received;
};

Packet SenderReport(uint32_t ssrc) {
    return RtcpSenderReportPacketBuilder().WithSenderSsrc({ssrc}).Build();
}

TEST(RtcpSenderReportFilterTest, ReissuesTheReportUnderTheDerivedSsrcWithoutItsExtension) {
    // SR from 7: sender info, two blocks (for 01020304 and 05060708) and a 4-byte extension.
    const memory::Buffer2 buffer =
        MakeFragmented({FromHex("82c80013 00000007 e020a2a9 52a53fc0 00015f90 00000046 0000121d"
                                " 01020304 40fffffd 00010203 00000011 a2a952a5 00000100"
                                " 05060708 00000001 00000005 00000000 00000000 00000000"
                                " deadbeef")});
    RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
        memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
    const auto incoming = std::dynamic_pointer_cast<RtcpSenderReportPacket>(message->GetPackets().at(0));
    ASSERT_NE(incoming, nullptr);
    ASSERT_EQ(incoming->GetExtension().GetTotalSize(), 4u);

    auto filter = std::make_shared<RtcpSenderReportSsrcChangingFilter>(5);
    auto sink = std::make_shared<RecordingSink>();
    filter->SetSinkOnce(sink);
    filter->Sink(incoming);
    ASSERT_EQ(sink->received.size(), 1u);
    const Packet& reissued = sink->received[0];
    EXPECT_NE(reissued, incoming);
    EXPECT_EQ(reissued->GetSenderSsrc().ssrcIdentifier, 5u);
    EXPECT_EQ(reissued->GetSenderInfo().ntpTimestamp, incoming->GetSenderInfo().ntpTimestamp);
    EXPECT_EQ(reissued->GetSenderInfo().sendersOctetCount, 4637u);
    ASSERT_EQ(reissued->GetReportBlocks().size(), 2u);
    EXPECT_EQ(reissued->GetReportBlocks()[0], incoming->GetReportBlocks()[0]);  // the same block objects
    EXPECT_EQ(reissued->GetReportBlocks()[1], incoming->GetReportBlocks()[1]);
    EXPECT_EQ(reissued->GetRtcpHeader().GetPacketTypeSpecificInformation(), 2u);
    EXPECT_EQ(reissued->GetRtcpHeader().length, 18u);
    EXPECT_EQ(reissued->GetExtension().GetTotalSize(), 0u);
    EXPECT_TRUE(reissued->VerifyValid(nullptr));
    EXPECT_EQ(incoming->GetSenderSsrc().ssrcIdentifier, 7u);  // left as it was
    EXPECT_THROW(filter->SetSinkOnce(sink), system::TavrinException);
}

TEST(RtcpSenderReportFilterTest, HoldsReportsForTheDelayAndReleasesThemWhenTheNextArrives) {
    auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
    auto logger = std::make_shared<logging::Logger>("test", boost::none, false);
    auto filter = std::make_shared<RtcpSenderReportDelayFilter>(logger, clock, std::chrono::milliseconds(100));
    auto sink = std::make_shared<RecordingSink>();
    filter->SetSinkOnce(sink);
    const Packet first = SenderReport(1), second = SenderReport(2), third = SenderReport(3), fourth = SenderReport(4);
    filter->Sink(first);  // released at 100000 us
    clock->Advance(std::chrono::microseconds(50000));
    filter->Sink(second);
    EXPECT_TRUE(sink->received.empty());
    clock->Advance(std::chrono::microseconds(50000));
    filter->Sink(third);
    EXPECT_EQ(sink->received, std::vector<Packet>{first});
    clock->Advance(std::chrono::microseconds(150000));
    filter->Sink(fourth);
    EXPECT_EQ(sink->received, (std::vector<Packet>{first, second, third}));

    // Without a delay every report goes on within its own call.
    auto immediate = std::make_shared<RtcpSenderReportDelayFilter>(logger, clock, std::chrono::milliseconds(0));
    auto immediateSink = std::make_shared<RecordingSink>();
    immediate->SetSinkOnce(immediateSink);
    immediate->Sink(first);
    immediate->Sink(second);
    EXPECT_EQ(immediateSink->received, (std::vector<Packet>{first, second}));

    // A delay too large for microseconds holds reports rather than wrapping into the past.
    auto forever = std::make_shared<RtcpSenderReportDelayFilter>(logger, clock, std::chrono::milliseconds::max());
    auto foreverSink = std::make_shared<RecordingSink>();
    forever->SetSinkOnce(foreverSink);
    forever->Sink(first);
    clock->Advance(std::chrono::hours(24 * 365));
    forever->Sink(second);
    EXPECT_TRUE(foreverSink->received.empty());
}

TEST(RtcpSenderReportFilterTest, OverflowPassesTheOldestOnAndStartsAgain) {
    auto clock = std::make_shared<tavrin::test::SettableTimeProvider>(0);
    auto filter = std::make_shared<RtcpSenderReportDelayFilter>(
        std::make_shared<logging::Logger>("test", boost::none, false), clock, std::chrono::milliseconds(1));
    auto sink = std::make_shared<RecordingSink>();
    filter->SetSinkOnce(sink);
    std::vector<Packet> packets;
    for (uint32_t index = 0; index < 1002; ++index) {
        packets.push_back(SenderReport(index));
    }
    tavrin::test::CapturedWarnings warnings;
    for (size_t index = 0; index < 1000; ++index) {
        filter->Sink(packets[index]);
    }
    EXPECT_TRUE(sink->received.empty());
    filter->Sink(packets[1000]);
    EXPECT_EQ(sink->received, std::vector<Packet>{packets[0]});
    EXPECT_EQ(warnings.Count("Queue overflow: [1001], clearing"), 1u);
    filter->Sink(packets[1001]);
    clock->Advance(std::chrono::milliseconds(1));
    filter->Sink(packets[0]);
    EXPECT_EQ(sink->received, (std::vector<Packet>{packets[0], packets[1001]}));

    // The end of a pipeline takes reports and does nothing.
    pipeline::generic::EmptySink<const Packet>().Sink(packets[0]);
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
