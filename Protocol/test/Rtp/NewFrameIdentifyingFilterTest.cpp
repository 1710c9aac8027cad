// Which packets announce a new frame, and what passes on.
#include "Rtp/NewFrameIdentifyingFilter.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Protocol/Rtp/NewFrame.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using pipeline::MediaType;
using pipeline::Payload;
using Sink = pipeline::MediaSinkHandler2<const std::shared_ptr<Payload>&>;

// Keeps the announced frames in order of arrival. The other publish calls do nothing, so the tests
// see new-frame announcements alone.
class NewFrameIdentifyingFilterRecordingSource : public IRtpMessageSourceWithFeedback {
public:
    void Print(std::ostream* stream) const override { *stream << "RecordingSource[]"; }
    void PublishRtpMessage(const std::shared_ptr<Payload>&) override {}
    void PublishNack(const Nack&) override {}
    void PublishNewFrame(const NewFrame& frame) override { frames.push_back(frame); }
    StreamIdentifier GetIdentifier() const override { return StreamIdentifier(); }
    std::vector<NewFrame> frames;
};

std::shared_ptr<Payload> NewFrameIdentifyingFilterPacket(uint64_t sequenceNumber, uint64_t rtpTimeStamp,
                                                         MediaType type = MediaType::kRtp, uint32_t headerSize = 0) {
    pipeline::rtp::RtpPayloadInfo info;
    info.headerSize = headerSize;
    pipeline::PayloadBuilder builder;
    // The identifier has 7 in its upper 32 bits, while the expected frames carry 0xabcdef01 alone:
    // the SSRC must come from the lower half. RTP info, and with it headerSize, is attached for
    // kRtp and kSrtp; other types get an empty info.
    builder.WithMediaType(type)
        .WithSequenceNumber(sequenceNumber)
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier((uint64_t{7} << 32) | 0xabcdef01))
        .WithPayloadInfo(type == MediaType::kRtp || type == MediaType::kSrtp ? pipeline::PayloadInfo(info, type)
                                                                             : pipeline::PayloadInfo());
    return builder.BuildPayloadWithMoving();
}

// A packet announces a frame when its time stamp is above the last one recorded. Packet 10 sets
// 3000, 11 equals it and 9 lies below it; 12 raises it to 6000, and its repeat adds nothing. The
// control payload is passed over, and 14 announces the third frame.
TEST(NewFrameIdentifyingFilterTest, AnnouncesTheFirstPacketOfEachLaterFrame) {
    const auto source = std::make_shared<NewFrameIdentifyingFilterRecordingSource>();
    NewFrameIdentifyingFilter filter(source);
    size_t passed = 0;
    const Sink sink = [&](const std::shared_ptr<Payload>&) { ++passed; };
    // Frames by RTP time stamp: 3000 (two packets), a late packet of 0, 6000 over SRTP, a control
    // payload, a repeat, then a time stamp past the 32-bit wrap.
    const std::vector<std::shared_ptr<Payload>> packets = {
        NewFrameIdentifyingFilterPacket(10, 3000),
        NewFrameIdentifyingFilterPacket(11, 3000),
        NewFrameIdentifyingFilterPacket(9, 0),
        NewFrameIdentifyingFilterPacket(12, 6000, MediaType::kSrtp),
        NewFrameIdentifyingFilterPacket(13, 1, MediaType::kControl),
        NewFrameIdentifyingFilterPacket(12, 6000),
        NewFrameIdentifyingFilterPacket(14, (uint64_t{1} << 32) + 5)};
    for (const auto& packet : packets) {
        filter.ApplyFilter(packet, sink);
    }
    // Announcing is a side effect: late, repeated and control payloads reach the sink too.
    EXPECT_EQ(passed, packets.size());
    const std::vector<NewFrame> expected = {{0xabcdef01, 10}, {0xabcdef01, 12}, {0xabcdef01, 14}};
    EXPECT_EQ(source->frames, expected);
    std::ostringstream printed;
    filter.Print(&printed);
    // 4294967301 is 2^32 + 5. Cut to 32 bits it would be 5, below 6000, and packet 14 would not
    // have been announced.
    EXPECT_EQ(printed.str(), "NewFrameIdentifyingFilter[LastRtpTimeStamp=4294967301]");
}

TEST(NewFrameIdentifyingFilterTest, WithoutItsSourceItOnlyPassesAndRefusesPacketsWithHeaders) {
    auto source = std::make_shared<NewFrameIdentifyingFilterRecordingSource>();
    NewFrameIdentifyingFilter filter(source);
    // This drops the last owner the test holds. The filter must not keep the source alive, or the
    // packet below would still be recorded.
    source.reset();
    std::vector<std::shared_ptr<Payload>> passed;
    const Sink sink = [&](const std::shared_ptr<Payload>& payload) { passed.push_back(payload); };
    filter.ApplyFilter(NewFrameIdentifyingFilterPacket(1, 3000), sink);
    std::ostringstream printed;
    filter.Print(&printed);
    // With the source gone even the time stamp stays unset, though the packet with 3000 was passed
    // on.
    EXPECT_EQ(printed.str(), "NewFrameIdentifyingFilter[LastRtpTimeStamp=N/A]");
    {
        // Covers just this block, where a packet with a header size of 12 must raise exactly one
        // debug assertion.
        tavrin::test::ExpectedDebugAssertions expected;
        filter.ApplyFilter(NewFrameIdentifyingFilterPacket(2, 6000, MediaType::kRtp, 12), sink);
        EXPECT_EQ(expected.Count(), 1u);
    }
    // The one payload is the first packet; the one with a header did not reach the sink.
    EXPECT_EQ(passed.size(), 1u);
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
