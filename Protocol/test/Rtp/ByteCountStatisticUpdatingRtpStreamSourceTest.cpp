// Byte counts of RTP and SRTP packets per kind: the parts of a packet each kind adds, one series per
// kind under the first counted packet's SSRC, the predicate's say, other payloads passed uncounted,
// both filter forms, and kinds outside the table.
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Statistics/TimeSeriesRegistry.h"
#include "Common/Threading/ThreadSafeDispatchingDisposableFactory.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Pipeline/PayloadBuilder.h"
#include "Rtp/ByteCountStatisticUpdatingRtpStreamSourceFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using Kind = RtpByteCountStatisticsSeriesNameType;
using ByteCountStatisticUpdatingRtpStreamSourcePayloadForm =
    ByteCountStatisticUpdatingRtpStreamSource<const std::shared_ptr<pipeline::Payload>&>;
using ByteCountStatisticUpdatingRtpStreamSourceContainerForm =
    ByteCountStatisticUpdatingRtpStreamSource<pipeline::PayloadContainer&&>;

// The size is that of the whole packet, with header, extension and footer included. The three part
// sizes are stated in the payload info and are not checked against the data, which one test uses
// to describe headers larger than the packet. All bytes have the same value, so nothing can be
// learned from parsing them.
std::shared_ptr<pipeline::Payload> Packet(size_t size, uint32_t header, uint32_t extension, uint32_t footer,
                                          uint64_t ssrc = 305419896,
                                          pipeline::MediaType type = pipeline::MediaType::kSrtp) {
    pipeline::rtp::RtpPayloadInfo info;
    info.headerSize = header;
    info.extensionHeaderSize = extension;
    info.footerSize = footer;
    pipeline::PayloadBuilder builder;
    // The identifier has 0xabcd above the 32 bits of the SSRC, while the tests look up series by
    // the SSRC alone, so the upper half must not show in the name.
    builder
        .WithMediaData(memory::BufferUtilities::CreateBufferWithData(std::make_shared<memory::BufferFactory>(),
                                                                     std::string(size, '\x11')))
        .WithMediaType(type)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier((uint64_t{0xabcd} << 32) | ssrc))
        .WithPayloadInfo(pipeline::PayloadInfo(info, type));
    return builder.BuildPayloadWithMoving();
}

class ByteCountStatisticUpdatingRtpStreamSourceTest : public ::testing::Test {
protected:
    // The latest point of the series; -1 when there is no series or no point.
    int64_t Latest(const std::string& ssrc, const std::string& name) const {
        // The "rtp/" prefix has to be the one builders_ is given, or each lookup would miss and
        // return -1. Byte counts are never negative, so -1 cannot be mistaken for a total, and 0
        // still means that a point was written.
        std::shared_ptr<statistics::ITimeSeries> series;
        int64_t latest = -1;
        if (!registry_->TryGetTimeSeries(statistics::TimeSeriesLookupKey("rtp/" + ssrc, name), &series)) {
            return latest;
        }
        // Each visited point overwrites the one before, so the result is the newest as long as the
        // visit goes from oldest to newest.
        series->VisitPoints([&](const statistics::Point& point,
                                statistics::StatisticsVisitOptions) { latest = point.GetValue().GetInteger(); },
                            statistics::StatisticsVisitOptions());
        return latest;
    }

    // Order matters from here on: registry_ uses services_, builders_ uses clock_ and registry_,
    // and factory_ uses clock_, and members are initialized as declared.
    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    // A calling-thread dispatcher, because the tests read a series straight after the packet that
    // should have changed it.
    std::shared_ptr<statistics::TimeSeriesRegistry> registry_ = std::make_shared<statistics::TimeSeriesRegistry>(
        services_.dispatcherFactory->CreateCallingThreadDispatcher(), services_.disposableFactory,
        std::make_shared<const threading::ThreadSafeDispatchingDisposableFactory>(services_.disposableFactory,
                                                                                  services_.dispatcherFactory));
    std::shared_ptr<const statistics::TimeSeriesBuilderFactory> builders_ =
        std::make_shared<statistics::TimeSeriesBuilderFactory>(clock_, registry_, "rtp");
    ByteCountStatisticUpdatingRtpStreamSourceFactory factory_{std::make_shared<statistics::PointFactory>(clock_)};
};

TEST_F(ByteCountStatisticUpdatingRtpStreamSourceTest, EachKindAddsItsPartOfEveryPacket) {
    // One kind with the running totals expected after each of the two packets.
    struct Case {
        Kind kind;
        const char* name;
        int64_t afterFirst;  // 1,212 bytes: 12 header, 10 footer
        int64_t afterBoth;   // and 100 bytes: 12 header, 8 extension
    };
    // The payload part is what remains after header, extension and footer: 1212 - 12 - 10 = 1190,
    // then 100 - 12 - 8 = 80, together 1270. The extension belongs to the header kinds: 12 + (12 +
    // 8) = 32. Without a predicate the media and FEC kinds take in both packets, so their totals
    // equal those of the payload kind.
    const std::vector<Case> cases = {
        {Kind::RtpBytesReceived, "RtpBytesReceived", 1212, 1312},
        {Kind::HeaderBytesReceived, "HeaderBytesReceived", 12, 32},
        {Kind::FooterBytesReceived, "FooterBytesReceived", 10, 10},
        {Kind::PayloadBytesReceived, "PayloadBytesReceived", 1190, 1270},
        {Kind::MediaBytesReceived, "MediaBytesReceived", 1190, 1270},
        {Kind::FecBytesSent, "FecBytesSent", 1190, 1270},
        {Kind::HeaderBytesSent, "HeaderBytesSent", 12, 32},
        {Kind::RtpBytesSent, "RtpBytesSent", 1212, 1312},
    };
    for (const auto& c : cases) {
        // Each case gets its own source, which is destroyed at the end of the round. Every round
        // can therefore reuse the same SSRC and start its totals from nothing.
        const auto source = factory_.CreateByteCountStatisticUpdatingRtpStreamSource<
            ByteCountStatisticUpdatingRtpStreamSourcePayloadForm::FlowType>(c.kind, builders_);
        std::vector<std::shared_ptr<pipeline::Payload>> passed;
        const auto first = Packet(1212, 12, 0, 10);
        source->ApplyFilter(first, [&](const std::shared_ptr<pipeline::Payload>& p) { passed.push_back(p); });
        EXPECT_EQ(Latest("305419896", c.name), c.afterFirst) << c.name;
        // The second packet differs in SSRC and is plain RTP rather than SRTP. Both types count,
        // and the series keeps the name it got from the first packet.
        source->ApplyFilter(Packet(100, 12, 8, 0, 7, pipeline::MediaType::kRtp),
                            [&](const std::shared_ptr<pipeline::Payload>& p) { passed.push_back(p); });
        EXPECT_EQ(Latest("305419896", c.name), c.afterBoth) << c.name << ": another SSRC counts into the same series";
        EXPECT_EQ(Latest("7", c.name), -1) << c.name;
        ASSERT_EQ(passed.size(), 2u) << c.name;
        EXPECT_EQ(passed[0], first);
        std::shared_ptr<statistics::ITimeSeries> series;
        ASSERT_TRUE(registry_->TryGetTimeSeries(statistics::TimeSeriesLookupKey("rtp/305419896", c.name), &series));
        // Cumulative means that each point holds the total so far, which is why the second
        // expected value is a sum and not the second packet's share.
        EXPECT_EQ(series->GetMetricKind(), statistics::MetricKind::CUMULATIVE);
        EXPECT_EQ(series->GetValueType(), statistics::ValueType::INT64);
        EXPECT_EQ(series->GetMetric()->GetType(), c.name);
        EXPECT_EQ(series->GetMonitoredResource()->GetType(), "Stream");
    }
    // RtpBytesSent is the last case of the table, so this series stood at 1312 just before its
    // source was destroyed.
    EXPECT_EQ(Latest("305419896", "RtpBytesSent"), -1) << "the series go with their source";
}

TEST_F(ByteCountStatisticUpdatingRtpStreamSourceTest, HeadersBeyondTheDataCountNoPayloadBytes) {
    // A header size larger than the data never wraps into a huge payload part.
    const auto source = factory_.CreateByteCountStatisticUpdatingRtpStreamSource<
        ByteCountStatisticUpdatingRtpStreamSourcePayloadForm::FlowType>(Kind::MediaBytesSent, builders_);
    // The parts claim 12 + 8 + 10 = 30 bytes of a 20-byte packet. The difference of -10 would be a
    // huge number in unsigned arithmetic; the packet has to add 0 instead.
    source->ApplyFilter(Packet(20, 12, 8, 10), [](const std::shared_ptr<pipeline::Payload>&) {});
    source->ApplyFilter(Packet(50, 12, 0, 0), [](const std::shared_ptr<pipeline::Payload>&) {});
    // All of it comes from the second packet: 50 - 12 = 38.
    EXPECT_EQ(Latest("305419896", "MediaBytesSent"), 38);
}

TEST_F(ByteCountStatisticUpdatingRtpStreamSourceTest, BytesHeldAsBuffer2CountAsTheSameBytesInOneBuffer) {
    // A received packet forwarded to a sending pipeline holds its bytes in fragments.
    const auto source = factory_.CreateByteCountStatisticUpdatingRtpStreamSource<
        ByteCountStatisticUpdatingRtpStreamSourcePayloadForm::FlowType>(Kind::PayloadBytesSent, builders_);
    const auto flat = Packet(60, 12, 8, 10);
    pipeline::PayloadBuilder fragmented;
    // Takes over the first packet's details but holds its data as two fragments, 25 + 35 = 60
    // bytes, so both packets have the same size and the same parts.
    fragmented.WithPayload(
        flat, tavrin::crypto::test::MakeFragmented({std::vector<uint8_t>(25, 0x11), std::vector<uint8_t>(35, 0x11)}));
    source->ApplyFilter(flat, [](const std::shared_ptr<pipeline::Payload>&) {});
    source->ApplyFilter(fragmented.BuildPayloadWithMoving(), [](const std::shared_ptr<pipeline::Payload>&) {});
    // Each packet adds 30, which makes 60. That happens to be the size of one packet too, but
    // counting whole packets would give 120.
    EXPECT_EQ(Latest("305419896", "PayloadBytesSent"), 2 * (60 - 12 - 8 - 10));
}

TEST_F(ByteCountStatisticUpdatingRtpStreamSourceTest, PredicateAndMediaTypeDecideWhatCounts) {
    // The predicate lets through 50-byte packets and nothing else. It goes straight to the size of
    // the media data, so a payload built without data, like the RTCP one below, has to be ruled
    // out by its media type first.
    const auto fec = factory_.CreateByteCountStatisticUpdatingRtpStreamSource<
        ByteCountStatisticUpdatingRtpStreamSourcePayloadForm::FlowType>(
        Kind::FecBytesReceived, builders_,
        [](const std::shared_ptr<pipeline::Payload>& p) { return p->GetMediaData()->GetSize() == 50; });
    std::vector<std::shared_ptr<pipeline::Payload>> passed;
    const auto sink = [&](const std::shared_ptr<pipeline::Payload>& p) { passed.push_back(p); };
    pipeline::PayloadBuilder rtcp;
    rtcp.WithMediaType(pipeline::MediaType::kRtcp).WithPayloadInfo(pipeline::PayloadInfo());
    const auto control = rtcp.BuildPayload();
    fec->ApplyFilter(control, sink);
    // The right media type but the wrong size: the predicate refuses it, so it moves on uncounted
    // and opens no series.
    fec->ApplyFilter(Packet(100, 12, 0, 0), sink);
    EXPECT_EQ(Latest("305419896", "FecBytesReceived"), -1) << "no series before a counted packet";
    fec->ApplyFilter(Packet(50, 12, 0, 0), sink);
    // The payload part of the 50-byte packet: 50 - 12 = 38. The refused 100-byte packet would have
    // added 88.
    EXPECT_EQ(Latest("305419896", "FecBytesReceived"), 38);
    // The RTCP payload, the refused packet and the counted one all reach the sink; the predicate
    // decides about counting, not about passing.
    ASSERT_EQ(passed.size(), 3u);
    EXPECT_EQ(passed[0], control);
}

TEST_F(ByteCountStatisticUpdatingRtpStreamSourceTest, ContainersMoveOnWithTheirAssemblyLine) {
    const auto source = factory_.CreateByteCountStatisticUpdatingRtpStreamSource<
        ByteCountStatisticUpdatingRtpStreamSourceContainerForm::FlowType>(Kind::FooterBytesSent, builders_);
    const auto packet = Packet(100, 12, 0, 10);
    const auto assemblyLine = Packet(30, 12, 0, 0);
    std::vector<pipeline::PayloadContainer> out;
    // The container is given up as an rvalue and moved on by the sink; the pointers kept in the
    // test show that both payloads inside are the same objects as before.
    source->ApplyFilter(pipeline::PayloadContainer(packet, assemblyLine),
                        [&out](pipeline::PayloadContainer&& c) { out.push_back(std::move(c)); });
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].payload, packet);
    EXPECT_EQ(out[0].assemblyLinePayload, assemblyLine);
    EXPECT_EQ(Latest("305419896", "FooterBytesSent"), 10);
    // The total read from the source itself agrees with the newest point in its series.
    EXPECT_EQ(source->GetByteCount(), 10u);
}

TEST_F(ByteCountStatisticUpdatingRtpStreamSourceTest, PrintsTheKindAndAKindOutsideTheTableCountsNothing) {
    std::ostringstream known;
    // Printed before any packet has arrived: the text depends on the kind and not on the counts or
    // the SSRC.
    factory_
        .CreateByteCountStatisticUpdatingRtpStreamSource<
            ByteCountStatisticUpdatingRtpStreamSourcePayloadForm::FlowType>(Kind::RtpBytesSent, builders_)
        ->Print(&known);
    EXPECT_EQ(known.str(), "ByteCountStatisticUpdatingRtpStreamSource[StatisticsType=RtpBytesSent]");

    // A value with no name in the enumeration. The source is still created and usable, and prints
    // the number together with the type's name.
    const auto unknown = factory_.CreateByteCountStatisticUpdatingRtpStreamSource<
        ByteCountStatisticUpdatingRtpStreamSourcePayloadForm::FlowType>(static_cast<Kind>(12), builders_);
    std::ostringstream printed;
    unknown->Print(&printed);
    EXPECT_EQ(printed.str(),
              "ByteCountStatisticUpdatingRtpStreamSource[StatisticsType=[Unknown "
              "tavrin::protocol::rtp::RtpByteCountStatisticsSeriesNameType=12]]");
    unknown->ApplyFilter(Packet(100, 12, 0, 0), [](const std::shared_ptr<pipeline::Payload>&) {});
    // 0 and not -1: the packet did open a series, under the name "Unknown", but no part of it was
    // added.
    EXPECT_EQ(Latest("305419896", "Unknown"), 0);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
