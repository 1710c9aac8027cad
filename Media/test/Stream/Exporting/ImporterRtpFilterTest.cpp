/*
 * Drives an ImporterRtpFilter with single payloads and checks both of its outlets: the handler
 * that receives what leaves the filter, and the callback that is told about payloads flagged as
 * last in their segment. One fixture builds an MPEG-TS video packet, applies the filter and
 * compares the resulting RTP fields with fixed values. Ownership decides the main cases: a packet
 * handed over and held once is turned into RTP in place, otherwise a new payload leaves. Tests
 * that want the in-place path therefore call HandOver before Apply and keep no second pointer.
 */
#include "Stream/Exporting/ImporterRtpFilter.h"

#include "Common/Memory/BufferFactory.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ExtendedMediaMarker.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadRewriter.h"
#include "Pipeline/Rtp/RtpPayloadInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {
namespace test {
namespace {

constexpr uint8_t kImporterRtpFilterTestPayloadType = 33;

class ImporterRtpFilterTest : public ::testing::Test {
protected:
    // The RTP time stamp is left unset here, so a value found later must come from the filter. The
    // media time, sequence number, identifier and 188-byte size are the inputs behind the
    // constants in ExpectRtpPacket; change them together.
    std::shared_ptr<pipeline::Payload> MakePacket(pipeline::ExtendedMediaMarker marker) const {
        return pipeline::PayloadBuilder()
            .WithMediaData(bufferFactory_->CreateBuffer(188, 188))
            .WithMediaType(pipeline::MediaType::kVideo)
            .WithMediaProtocol(pipeline::MediaProtocol::kMp2t)
            .WithSequenceNumber(4)
            .WithTimeStamp(pipeline::Payload::TimeStamp(2000000))
            .WithExtendedMarker(marker)
            .WithPayloadIdentifier(pipeline::PayloadIdentifier(0x77))
            .BuildPayloadWithMoving();
    }

    // Passes the payload through the filter and keeps what leaves it and what is reported.
    std::shared_ptr<pipeline::Payload> Apply(const std::shared_ptr<pipeline::Payload>& payload) {
        // Stays null if nothing is passed on, which callers can test for. The handler writes to
        // this local by reference, so it has to run before ApplyFilter returns.
        std::shared_ptr<pipeline::Payload> out;
        filter_.ApplyFilter(payload, pipeline::SharedPayloadSinkHandler(
                                         [&out](const std::shared_ptr<pipeline::Payload>& passed) { out = passed; }));
        return out;
    }

    static void ExpectRtpPacket(const pipeline::Payload& payload) {
        // The media type is held both by the payload and by its payload info, and the two must
        // agree after the change to RTP.
        EXPECT_EQ(payload.GetMediaType(), pipeline::MediaType::kRtp);
        EXPECT_EQ(payload.GetPayloadInfo().GetMediaType(), pipeline::MediaType::kRtp);
        EXPECT_EQ(payload.GetPayloadInfo().GetRtpInfo().type, kImporterRtpFilterTestPayloadType);
        // 2000000 us at 90000 ticks per second: 2 s * 90000 = 180000.
        EXPECT_EQ(payload.GetRtpTimeStamp(), 180000u);
        EXPECT_EQ(payload.GetMediaProtocol(), pipeline::MediaProtocol::kMp2t);
        EXPECT_EQ(payload.GetSequenceNumber(), 4u);
        EXPECT_EQ(payload.GetPayloadIdentifier(), pipeline::PayloadIdentifier(0x77));
        EXPECT_EQ(payload.GetMediaData()->GetSize(), 188u);
    }

    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    std::vector<std::shared_ptr<pipeline::Payload>> reported_;
    // Declared after reported_ because its callback appends there: members are destroyed in
    // reverse order, so the list outlives the filter.
    ImporterRtpFilter filter_{
        90000, kImporterRtpFilterTestPayloadType,
        [this](const std::shared_ptr<pipeline::Payload>& payload) { reported_.push_back(payload); }};
};

TEST_F(ImporterRtpFilterTest, TimeStampsBecomeRoundedTicksOfTheClockRate) {
    struct Case {
        int64_t microseconds;
        uint32_t clockRate;
        uint64_t expected;
    };
    // The expected value for -1 at 90000 is a rounded one: (2^64 - 1) * 0.09 is about
    // 1660206966633859645, and the nearest double is 1660206966633859584. An exact integer
    // calculation would fail this row. At 2000000 each microsecond is two ticks, so the product
    // exceeds 64 bits and has to saturate instead of wrapping.
    const Case cases[] = {
        {0, 90000, 0},
        {2000000, 90000, 180000},
        {11, 90000, 1},  // 0.99 ticks
        {5, 90000, 0},   // 0.45 ticks
        {1000, 48000, 48},
        // Read as unsigned, as RTP time stamps are: -1 is the largest count of microseconds.
        {-1, 90000, 1660206966633859584u},
        // Past the unsigned range of ticks: its largest value.
        {-1, 2000000, std::numeric_limits<uint64_t>::max()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImporterRtpFilter::ToRtpTimeStamp(pipeline::Payload::TimeStamp(c.microseconds), c.clockRate),
                  c.expected)
            << c.microseconds << " us at " << c.clockRate;
    }
}

// Still handed over: the stream it goes on to decides whether its subscribers share it.
TEST_F(ImporterRtpFilterTest, AHandedOverPacketLeavesAsRtpWhereItLiesStillHandedOver) {
    const auto packet = MakePacket(pipeline::ExtendedMediaMarker::kNone);
    const pipeline::Payload* const address = packet.get();
    pipeline::PayloadRewriter::HandOver(packet);

    // The returned pointer is a temporary that dies with this statement. Keeping it in a variable
    // would add a second owner and so affect the CanRewrite check below.
    EXPECT_EQ(Apply(packet).get(), address);

    ExpectRtpPacket(*packet);
    EXPECT_TRUE(pipeline::PayloadRewriter::CanRewrite(packet));
    EXPECT_TRUE(reported_.empty());
}

TEST_F(ImporterRtpFilterTest, APacketOthersMayReadIsLeftAsItWasAndANewOneLeaves) {
    // Never handed over, and handed over but held by a second reader.
    const auto kept = MakePacket(pipeline::ExtendedMediaMarker::kNone);
    const auto shared = MakePacket(pipeline::ExtendedMediaMarker::kNone);
    pipeline::PayloadRewriter::HandOver(shared);
    const auto reader = shared;
    for (const auto& packet : {kept, shared}) {
        const auto out = Apply(packet);
        ASSERT_NE(out, nullptr);
        EXPECT_NE(out.get(), packet.get());
        ExpectRtpPacket(*out);
        // The source must keep its video type and unset time stamp, since another holder could
        // otherwise see it change while reading.
        EXPECT_EQ(packet->GetMediaType(), pipeline::MediaType::kVideo);
        EXPECT_EQ(packet->GetRtpTimeStamp(), pipeline::Payload::kRtpTimeStampNotSet);
    }
}

TEST_F(ImporterRtpFilterTest, TheLastPacketOfASegmentIsReportedAsItIsBeforeRtpInAPayloadOfItsOwn) {
    const auto packet = MakePacket(pipeline::ExtendedMediaMarker::kLastPacketInSegment);
    pipeline::PayloadRewriter::HandOver(packet);

    const auto out = Apply(packet);

    ASSERT_EQ(reported_.size(), 1u);
    const auto& reported = reported_.front();
    EXPECT_NE(reported.get(), out.get());
    EXPECT_EQ(reported->GetMediaType(), pipeline::MediaType::kVideo);
    // The report is still video yet already has its RTP time stamp, so the ticks are set for it as
    // well, not just for the packet that leaves.
    EXPECT_EQ(reported->GetRtpTimeStamp(), 180000u);
    EXPECT_EQ(reported->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kLastPacketInSegment);
    // Compares buffer pointers, not bytes: the separate payload shares the media data instead of
    // copying it.
    EXPECT_EQ(reported->GetMediaData(), packet->GetMediaData());
    ExpectRtpPacket(*out);
    EXPECT_EQ(out->GetExtendedMarker(), pipeline::ExtendedMediaMarker::kLastPacketInSegment);
}

TEST_F(ImporterRtpFilterTest, ControlPayloadsPassUnchangedAndAreReportedWhenFlagged) {
    for (const auto marker :
         {pipeline::ExtendedMediaMarker::kNone, pipeline::ExtendedMediaMarker::kLastPacketInSegment}) {
        // The fixture's list lives through both rounds, so it is emptied to count this round's
        // reports alone.
        reported_.clear();
        const auto control = pipeline::PayloadBuilder()
                                 .WithMediaType(pipeline::MediaType::kControl)
                                 .WithPayloadInfo(pipeline::PayloadInfo(pipeline::control::ControlPayloadInfo(
                                     pipeline::control::ControlPayloadType::kEndOfStream)))
                                 .WithExtendedMarker(marker)
                                 .BuildPayloadWithMoving();
        // Pointer equality: the same object must come out, although it was never handed over. The
        // marker alone decides the report, giving 0 for kNone and 1 for kLastPacketInSegment.
        EXPECT_EQ(Apply(control), control);
        EXPECT_EQ(control->GetMediaType(), pipeline::MediaType::kControl);
        EXPECT_EQ(control->GetRtpTimeStamp(), pipeline::Payload::kRtpTimeStampNotSet);
        EXPECT_EQ(reported_.size(), marker == pipeline::ExtendedMediaMarker::kNone ? 0u : 1u);
    }
}

}  // namespace
}  // namespace test
}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
