// The compounds a subscriber is sent for each sender report of the origin: the SR as passed on or
// with the counts as sent, the SDES with the local CNAME, the own bit-rate notification once one was
// given, every compound with the next SRTCP index; the BYE alone.
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"
#include "ProtocolTest/SdpFixtureBuilder.h"
#include "ProtocolTest/SdpTestLines.h"
#include "ProtocolTest/SdpTestObjects.h"
#include "Rtcp/CnameSdesPacketGenerator.h"
#include "Rtcp/RtcpMessageGenerator.h"
#include "Rtcp/SenderReportGeneratorFromSenderReport.h"
#include "Rtcp/SenderReportGeneratorFromSenderReportAndStatistics.h"
#include "Rtcp/SenderReportGeneratorFromStatistics.h"
#include "Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator.h"

#include "CommonTest/FailureOf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

using parsing::RtcpPayloadType;
using parsing::RtcpSenderReportPacket;
using Reason = parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;

using tavrin::test::FailureOf;

// Builds a one-section video SDP and returns its media. An empty cname stands for an SSRC that is
// announced without one: the section then gets an msid line for the same SSRC 1111, so that the
// SSRC itself is still known and just the cname is absent.
std::shared_ptr<sdp::SdpMedia> MediaWithCname(const std::string& cname) {
    static const sdp::test::SdpTestObjects objects;
    sdp::test::SdpFixtureBuilder builder(objects);
    builder.Section(sdp::test::SdpTestLines::Media("video", 9, "RTP/AVPF", {96}));
    if (!cname.empty()) {
        builder.Line(sdp::test::SdpTestLines::Ssrc(1111, "cname", boost::optional<std::string>(cname)));
    } else {
        builder.Line(sdp::test::SdpTestLines::Ssrc(1111, "msid", std::string("s t")));
    }
    return builder.Build()->GetSdpMedias()[0];
}

// The RTP time stamp, packet count and octet count are fixed, so a test can tell values copied
// from the incoming report (70 packets, 4637 octets) from values a generator put in. With blocks
// set to 2 the report carries two blocks about the media SSRCs 100 and 101; by default it carries
// none.
std::shared_ptr<RtcpSenderReportPacket> SenderReport(uint32_t ssrc, uint64_t ntp, size_t blocks = 0) {
    parsing::SenderInfo info;
    info.ntpTimestamp = ntp;
    info.rtpTimestamp = 90000;
    info.sendersPacketCount = 70;
    info.sendersOctetCount = 4637;
    parsing::RtcpSenderReportPacketBuilder builder;
    builder.WithSenderSsrc({ssrc}).WithSenderInfo(info);
    for (size_t i = 0; i < blocks; ++i) {
        auto block = std::make_shared<parsing::RtcpReportPacketReportBlock>();
        block->mediaSsrc = static_cast<uint32_t>(100 + i);
        builder.AddReportBlock(block);
    }
    return builder.Build();
}

// The media SSRC is fixed at 0x55667788, unlike the sender SSRCs the tests use, so mixing up the
// two in a generated packet shows.
TavrinTemporaryMaximumMediaStreamBitRateNotification Notification(uint64_t bitsPerSecond, uint32_t overhead = 0,
                                                                  Reason reason = Reason::None) {
    TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.MediaSsrc = 0x55667788;
    notification.BitRateBitsPerSecond = bitsPerSecond;
    notification.Overhead = overhead;
    notification.Reason = reason;
    return notification;
}

// Downcasts the packet to the bit-rate notification type and returns its entry after checking that
// there is exactly one. It uses EXPECT and an explicit return because the ASSERT macros of gtest
// need a function returning void. A packet of another type is recorded as a failure and yields a
// default entry, so the caller's own checks still run without a null dereference.
parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry OnlyEntry(
    const std::shared_ptr<parsing::IRtcpPacket>& packet) {
    const auto tmmbn =
        std::dynamic_pointer_cast<parsing::RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket>(packet);
    EXPECT_NE(tmmbn, nullptr);
    if (tmmbn == nullptr) {
        return {};
    }
    EXPECT_EQ(tmmbn->GetFeedbackControlInformationAsTavrinTmmbn()->GetContentEntries().size(), 1u);
    return tmmbn->GetFeedbackControlInformationAsTavrinTmmbn()->GetContentEntries().at(0);
}

// The bit rate is sent as mantissa x 2^exponent with the smallest exponent that brings the
// mantissa into 17 bits. 131071 is 2^17 - 1 and still fits with exponent 0, while 131072 needs
// exponent 1 and mantissa 65536. 5000000 is shifted right by 6 to 78125. The overhead keeps its
// low 9 bits, so 600 becomes 600 - 512 = 88. The reason appears in the top hex digit of the third
// word.
TEST(TavrinTmmbnPacketGeneratorTest, EncodesBitRateOverheadAndReasonIntoTheEntry) {
    struct Case {
        uint64_t bitsPerSecond;
        uint32_t overhead;
        Reason reason;
        unsigned exponent;
        uint32_t mantissa;
        uint16_t measuredOverhead;
        uint32_t thirdWord;
    };
    const std::vector<Case> cases = {
        {0, 0, Reason::None, 0, 0, 0, 0},
        {131071, 0, Reason::None, 0, 131071, 0, 0},
        {131072, 0, Reason::UploadLimited, 1, 65536, 0, 0x10000000},
        {262144, 0, Reason::PublisherLimited, 2, 65536, 0, 0x30000000},
        {262145, 0, Reason::None, 2, 65536, 0, 0},  // the dropped low bit is not rounded up
        {5000000, 600, Reason::NetworkLimited, 6, 78125, 88, 0x40000000},
    };
    for (const auto& c : cases) {
        // A new generator for each case keeps the notification of one case from reaching the next.
        TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator generator(true);
        generator.OnTemporaryMaximumMediaStreamBitRateNotification(Notification(c.bitsPerSecond, c.overhead, c.reason));
        std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket> packet;
        // The assertion stops the test here on failure, since the packet is dereferenced right
        // after it.
        ASSERT_TRUE(generator.TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(
            SenderReport(0x11223344, 0), &packet));
        // The sender SSRC is taken from the sender report that the packet accompanies, whereas the
        // SSRC in the entry comes from the notification.
        EXPECT_EQ(packet->GetTransportLayerFeedbackPacketHeader().senderSsrc.ssrcIdentifier, 0x11223344u);
        const auto entry = OnlyEntry(packet);
        EXPECT_EQ(entry.ssrc, 0x55667788u);
        EXPECT_EQ(entry.GetMaxTbrExponent(), c.exponent) << c.bitsPerSecond;
        EXPECT_EQ(entry.GetMantissa(), c.mantissa) << c.bitsPerSecond;
        EXPECT_EQ(entry.GetMeasureOverhead(), c.measuredOverhead) << c.overhead;
        EXPECT_EQ(entry.limitReasonAndReserved, c.thirdWord);
    }
}

// Covers the generator's stored state. Before a notification nothing is generated, a later
// notification replaces an earlier one, and generating does not use the stored one up: three
// reports in a row get the rate 2000. With the constructor flag false a notification has no effect
// on the output.
TEST(TavrinTmmbnPacketGeneratorTest, TheLatestNotificationGoesWithEverySenderReportOnlyWhenEnabled) {
    TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator generator(true);
    std::shared_ptr<parsing::IRtcpTransportLayerFeedbackPacket> packet;
    EXPECT_FALSE(
        generator.TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(SenderReport(1, 0), &packet));
    EXPECT_EQ(packet, nullptr);
    generator.OnTemporaryMaximumMediaStreamBitRateNotification(Notification(1000));
    generator.OnTemporaryMaximumMediaStreamBitRateNotification(Notification(2000));
    for (int report = 0; report < 3; ++report) {
        ASSERT_TRUE(
            generator.TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(SenderReport(1, 0), &packet));
        // 2000 fits into the mantissa without a shift, so the rate read back is exact and cannot
        // be confused with the replaced 1000.
        EXPECT_EQ(OnlyEntry(packet).GetBitRate(), 2000u) << "report " << report;
    }

    TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator disabled(false);
    disabled.OnTemporaryMaximumMediaStreamBitRateNotification(Notification(1000));
    // The pointer still holds the last packet of the enabled generator. It is cleared so that the
    // null check below shows that the disabled one leaves the output unset.
    packet.reset();
    EXPECT_FALSE(disabled.TryGenerateTemporaryMaximumMediaStreamBitRateNotificationPacket(SenderReport(1, 0), &packet));
    EXPECT_EQ(packet, nullptr);
}

// The cname is fixed when the generator is constructed, and the SSRC is given with each call, so
// one generator serves several sources. 0xfffffffe is an SSRC with the top bit set, which must
// come through unchanged.
TEST(CnameSdesPacketGeneratorTest, EveryPacketNamesItsSsrcWithTheLocalCname) {
    CnameSdesPacketGenerator generator(MediaWithCname("tavrin-cname"), std::make_shared<memory::BufferFactory>());
    for (const uint32_t ssrc : {7u, 0xfffffffeu}) {
        std::shared_ptr<parsing::RtcpSourceDescriptionPacket> packet;
        ASSERT_TRUE(generator.TryGenerateCnameSdesPacket(rtp::parsing::RtpSsrc(ssrc), &packet));
        EXPECT_EQ(packet->GetPayloadType(), RtcpPayloadType::kSourceDescription);
        ASSERT_EQ(packet->GetSourceDescriptionChunks().size(), 1u);
        std::ostringstream printed;
        // The printed form gives the item type and its raw bytes, so the comparison covers the
        // exact cname without a terminator or padding inside the item.
        packet->Print(&printed);
        // "tavrin-cname"
        EXPECT_NE(printed.str().find("kCname, UnparsedData=[74 61 76 72 69 6E 2D 63 6E 61 6D 65]"), std::string::npos)
            << printed.str();
        EXPECT_EQ(packet->GetMediaSsrcs(), std::vector<rtp::parsing::RtpSsrc>{rtp::parsing::RtpSsrc(ssrc)});
        std::ostringstream errors;
        EXPECT_TRUE(packet->VerifyValid(&errors)) << errors.str();
    }
    // A media without a cname is refused in the constructor, so the mistake surfaces at setup and
    // not at the first sender report. FailureOf runs the lambda and gives back the text of the
    // failure.
    EXPECT_NE(FailureOf([] {
                  CnameSdesPacketGenerator(MediaWithCname(""), std::make_shared<memory::BufferFactory>());
              }).find("Sdp needs to contain a cname and it doesn't"),
              std::string::npos);
}

// Compares the two generators that start from an incoming report. The copying one makes a new
// packet with the same content, report blocks included. The counting one keeps the SSRC and both
// time stamps, replaces the two counts by those in the local statistics and leaves the report
// blocks out.
TEST(SenderReportGeneratorTest, PassedOnOrWithTheCountsAsSent) {
    const auto incoming = SenderReport(0x11223344, 0x0123456789abcdefu, 2);
    SenderReportGeneratorFromSenderReport copying;
    std::shared_ptr<RtcpSenderReportPacket> sr;
    ASSERT_TRUE(copying.TryGenerateSenderReport(incoming, &sr));
    // The output must be a packet of its own and not the incoming object handed through.
    EXPECT_NE(sr, incoming);
    EXPECT_EQ(sr->GetSenderSsrc().ssrcIdentifier, 0x11223344u);
    EXPECT_EQ(sr->GetSenderInfo().ntpTimestamp, 0x0123456789abcdefu);
    EXPECT_EQ(sr->GetSenderInfo().sendersPacketCount, 70u);
    EXPECT_EQ(sr->GetReportBlocks(), incoming->GetReportBlocks());
    // For a sender report this header field is the number of report blocks, so it has to agree
    // with the blocks carried: 2 here, and 0 below where they are dropped.
    EXPECT_EQ(sr->GetRtcpHeader().GetPacketTypeSpecificInformation(), 2u);

    const auto statistics = std::make_shared<rtp::RtpStatistics>();
    SenderReportGeneratorFromSenderReportAndStatistics counting(statistics);
    // Clearing the pointer makes the null check after the refused call meaningful, because it
    // still holds the copy made above.
    sr.reset();
    EXPECT_FALSE(counting.TryGenerateSenderReport(incoming, &sr)) << "nothing sent yet";
    EXPECT_EQ(sr, nullptr);
    rtp::RtpStatisticsRecord record;
    // The statistics count in 64 bits but the report has 32-bit fields, which take the low half.
    // 2^32 + 3 packets are therefore reported as 3, and 5 x 2^32 + 1200 octets as 1200. The high
    // parts differ, so a count that saturated or leaked them would be noticed.
    record.packetCount = (uint64_t{1} << 32) + 3;
    record.octetCount = (uint64_t{5} << 32) + 1200;
    statistics->SetStatisticsRecord(record);
    ASSERT_TRUE(counting.TryGenerateSenderReport(incoming, &sr));
    EXPECT_EQ(sr->GetSenderSsrc().ssrcIdentifier, 0x11223344u);
    EXPECT_EQ(sr->GetSenderInfo().ntpTimestamp, 0x0123456789abcdefu);
    EXPECT_EQ(sr->GetSenderInfo().rtpTimestamp, 90000u);
    EXPECT_EQ(sr->GetSenderInfo().sendersPacketCount, 3u);
    EXPECT_EQ(sr->GetSenderInfo().sendersOctetCount, 1200u);
    EXPECT_TRUE(sr->GetReportBlocks().empty());
    EXPECT_EQ(sr->GetRtcpHeader().GetPacketTypeSpecificInformation(), 0u);
}

// The NTP format has whole seconds since 1900 in the upper 32 bits and the fraction of a second in
// units of 2^-32 in the lower. 2208988800 is the number of seconds from 1900 to 1970. Half a
// second gives 0x80000000 and a quarter gives 0x40000000. At 999999 microseconds the rounded
// fraction must still stay below 2^32, or the seconds would be one too high.
TEST(SenderReportGeneratorTest, NtpTimeFromTheTimePointNeverCarriesIntoTheSeconds) {
    struct Case {
        int64_t microseconds;
        uint32_t seconds;
        uint32_t fraction;
    };
    const std::vector<Case> cases = {
        {0, 2208988800u, 0},
        {500000, 2208988800u, 0x80000000u},
        {1000000, 2208988801u, 0},
        {999999, 2208988800u, 4294963001u},  // 0.999999 x 2^32, rounded
        {1600000000250000, static_cast<uint32_t>(2208988800u + 1600000000u), 0x40000000u},
    };
    for (const auto& c : cases) {
        const uint64_t ntp = SenderReportGeneratorFromStatistics::ConvertToNtpTimeStamp(
            environment::ITimeProvider::SteadyClockTimePoint(std::chrono::microseconds(c.microseconds)));
        // The halves are compared separately, so a carry out of the fraction is seen as a wrong
        // number of seconds.
        EXPECT_EQ(ntp >> 32, c.seconds) << c.microseconds;
        EXPECT_EQ(static_cast<uint32_t>(ntp), c.fraction) << c.microseconds;
    }

    const auto statistics = std::make_shared<rtp::RtpStatistics>();
    // This generator has no incoming report to copy from, so the SSRC is given at construction,
    // and the time and RTP time stamp come with each call.
    SenderReportGeneratorFromStatistics generator(statistics, rtp::parsing::RtpSsrc(4321));
    const environment::ITimeProvider::SteadyClockTimePoint half(std::chrono::microseconds(500000));
    std::shared_ptr<RtcpSenderReportPacket> sr;
    // With no record set yet the call returns false, as with the counting generator. The RTP time
    // stamp of 2^32 + 5 is passed in 64 bits and appears in the report below as 5, its low 32
    // bits.
    EXPECT_FALSE(generator.TryGenerateSenderReport(half, (uint64_t{1} << 32) + 5, &sr));
    rtp::RtpStatisticsRecord record;
    record.packetCount = 10;
    record.octetCount = 12000;
    statistics->SetStatisticsRecord(record);
    ASSERT_TRUE(generator.TryGenerateSenderReport(half, (uint64_t{1} << 32) + 5, &sr));
    EXPECT_EQ(sr->GetSenderSsrc().ssrcIdentifier, 4321u);
    // The shift binds tighter than the bitwise or, so the seconds land in the upper half and the
    // fraction in the lower.
    EXPECT_EQ(sr->GetSenderInfo().ntpTimestamp, uint64_t{2208988800u} << 32 | 0x80000000u);
    EXPECT_EQ(sr->GetSenderInfo().rtpTimestamp, 5u);
    EXPECT_EQ(sr->GetSenderInfo().sendersPacketCount, 10u);
    EXPECT_EQ(sr->GetSenderInfo().sendersOctetCount, 12000u);
    std::ostringstream printed;
    generator.Print(&printed);
    EXPECT_EQ(printed.str(), "SenderReportGeneratorFromStatistics[rtcpMediaSsrc=4321]");
}

// The interface has two overloads, one taking an incoming report and one taking a time point with
// an RTP time stamp. Each generator supports one and fails on the other with a message naming its
// class, so wiring the wrong kind into a pipeline shows at the first call instead of quietly
// producing no reports.
TEST(SenderReportGeneratorTest, EachRefusesTheOtherForm) {
    const environment::ITimeProvider::SteadyClockTimePoint now{};
    std::shared_ptr<RtcpSenderReportPacket> sr;
    SenderReportGeneratorFromSenderReport copying;
    SenderReportGeneratorFromSenderReportAndStatistics counting(std::make_shared<rtp::RtpStatistics>());
    SenderReportGeneratorFromStatistics own(std::make_shared<rtp::RtpStatistics>(), rtp::parsing::RtpSsrc(1));
    EXPECT_NE(FailureOf([&] {
                  copying.TryGenerateSenderReport(now, 0, &sr);
              }).find("This TryGenerateSenderReport overload isn't supported in SenderReportGeneratorFromSenderReport"),
              std::string::npos);
    EXPECT_NE(FailureOf([&] { counting.TryGenerateSenderReport(now, 0, &sr); })
                  .find("This TryGenerateSenderReport overload isn't supported in "
                        "SenderReportGeneratorFromSenderReportAndStatistics"),
              std::string::npos);
    EXPECT_NE(FailureOf([&] {
                  own.TryGenerateSenderReport(SenderReport(1, 0), &sr);
              }).find("This TryGenerateSenderReport overload isn't supported in SenderReportGeneratorFromStatistics."),
              std::string::npos);
    // None of the three refused calls may have written to the shared output pointer.
    EXPECT_EQ(sr, nullptr);
}

// Records the NTP time stamps passed on and when.
class RecordingNtpTimeStampConverter : public time::INtpTimeStampConverter {
public:
    // Stores the local time as the raw tick count, which lets the test compare plain pairs of
    // integers.
    void AddNtpTimeStamp(uint64_t ntpTimeStamp, const TimePoint& localTime) override {
        added.emplace_back(ntpTimeStamp, localTime.time_since_epoch().count());
    }
    // Reports that no conversion was possible; these tests need just the recording side of the
    // interface.
    bool TryConvertCompactNtpTimeStampToNtpTimeStamp(uint32_t, const TimePoint&, TimePoint*) const override {
        return false;
    }
    boost::optional<LastNtpAndLocalTimeStampType> GetLastNtpAndLocalTimeStamp() const override { return boost::none; }

    std::vector<std::pair<uint64_t, int64_t>> added;
};

// Holds the collaborators that the message generators share, so a test can look at the converter
// or move the clock while the generator under test uses the same objects.
class RtcpMessageGeneratorTest : public ::testing::Test {
protected:
    // The tests using this helper differ in how the sender report is made. That part is the
    // parameter, and the rest is taken from the fixture.
    std::shared_ptr<RtcpMessageGenerator> Generator(const std::shared_ptr<ISenderReportGenerator>& senderReports) {
        return std::make_shared<RtcpMessageGenerator>(
            senderReports, std::make_shared<CnameSdesPacketGenerator>(MediaWithCname("local-cname"), bufferFactory_),
            tmmbn_, converter_, messageBuilderFactory_, clock_, logger_);
    }

    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    // Its initializer uses bufferFactory_, and members are initialized in the order of their
    // declaration, so this one has to stay below it.
    const std::shared_ptr<const parsing::RtcpMessageBuilderFactory> messageBuilderFactory_ =
        std::make_shared<parsing::RtcpMessageBuilderFactory>(bufferFactory_);
    const std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", 7, false);
    const std::shared_ptr<TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator> tmmbn_ =
        std::make_shared<TavrinTemporaryMaximumMediaStreamBitRateNotificationPacketGenerator>(true);
    const std::shared_ptr<RecordingNtpTimeStampConverter> converter_ =
        std::make_shared<RecordingNtpTimeStampConverter>();
};

// Keeps the order of the packets, so comparing the result checks their sequence as well as which
// ones are present.
std::vector<RtcpPayloadType> TypesOf(const parsing::RtcpDecryptedCompoundMessage& message) {
    std::vector<RtcpPayloadType> types;
    for (const auto& packet : message.GetPackets()) {
        types.push_back(packet->GetPayloadType());
    }
    return types;
}

// Follows one generator over three sender reports and a BYE. The first compound has index 0 and no
// bit-rate notification. After a single notification the following two compounds both carry it as
// their third packet, and the BYE then takes index 3.
TEST_F(RtcpMessageGeneratorTest, CompoundsCarrySrSdesAndTmmbnOnceNotifiedWithTheNextIndex) {
    const auto generator = Generator(std::make_shared<SenderReportGeneratorFromSenderReport>());
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(generator->TryGenerateSenderReportMessage(SenderReport(0x11223344, 0x0123456789abcdefu), &message));
    EXPECT_EQ(TypesOf(*message),
              (std::vector<RtcpPayloadType>{RtcpPayloadType::kSenderReport, RtcpPayloadType::kSourceDescription}));
    EXPECT_EQ(message->GetSenderSsrc().ssrcIdentifier, 0x11223344u);
    ASSERT_NE(message->GetIndex(), nullptr);
    EXPECT_EQ(message->GetIndex()->word, 0u);
    // The SDES has to name the sender of the report it travels with, or the cname would be bound
    // to another source.
    EXPECT_EQ(message->GetPackets()[1]->GetMediaSsrcs(),
              std::vector<rtp::parsing::RtpSsrc>{rtp::parsing::RtpSsrc(0x11223344)});

    generator->GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(Notification(300000));
    // The loop variable is used both as the expected index and as the NTP time stamp of the
    // incoming report. That gives each report a recognizable entry in the recorded list below, and
    // advancing the clock by 500 ms adds 500000 to its local time.
    for (uint32_t index = 1; index <= 2; ++index) {
        clock_->Advance(std::chrono::milliseconds(500));
        ASSERT_TRUE(generator->TryGenerateSenderReportMessage(SenderReport(0x11223344, index), &message));
        EXPECT_EQ(TypesOf(*message),
                  (std::vector<RtcpPayloadType>{RtcpPayloadType::kSenderReport, RtcpPayloadType::kSourceDescription,
                                                RtcpPayloadType::kTransportLayerFeedback}));
        // 300000 is sent as 75000 x 2^2, which divides evenly, so the rate read back equals the
        // one notified.
        EXPECT_EQ(OnlyEntry(message->GetPackets()[2]).GetBitRate(), 300000u);
        EXPECT_EQ(message->GetIndex()->word, index);
    }

    // Each SR's NTP time stamp was recorded with the local time it was passed on.
    EXPECT_EQ(converter_->added, (std::vector<std::pair<uint64_t, int64_t>>{
                                     {0x0123456789abcdefu, 1000000000}, {1, 1000500000}, {2, 1001000000}}));

    // The BYE takes the next index of the same counter.
    const auto bye = parsing::RtcpGoodbyePacketBuilder().WithSsrcs({rtp::parsing::RtpSsrc(0x11223344)}).Build();
    ASSERT_TRUE(generator->TryGenerateGoodbye(bye, &message));
    EXPECT_EQ(message->GetIndex()->word, 3u);
}

// The NTP time stamp is handed to the converter before the report is generated, so it is recorded
// even when the generation fails for lack of statistics. The index is taken only for a message
// that gets built, which is why the first successful compound still has index 0.
TEST_F(RtcpMessageGeneratorTest, AFailedSenderReportUsesNoIndexButIsStillRecorded) {
    const auto statistics = std::make_shared<rtp::RtpStatistics>();
    const auto generator = Generator(std::make_shared<SenderReportGeneratorFromSenderReportAndStatistics>(statistics));
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    EXPECT_FALSE(generator->TryGenerateSenderReportMessage(SenderReport(5, 42), &message));
    EXPECT_EQ(message, nullptr);
    EXPECT_EQ(converter_->added.size(), 1u);
    rtp::RtpStatisticsRecord record;
    record.packetCount = 9;
    statistics->SetStatisticsRecord(record);
    ASSERT_TRUE(generator->TryGenerateSenderReportMessage(SenderReport(5, 43), &message));
    EXPECT_EQ(message->GetIndex()->word, 0u);
}

// The shorter constructor leaves out the sender report and notification generators. Calls that
// depend on them fail with a message, while a BYE can still be built and indexed.
TEST_F(RtcpMessageGeneratorTest, WithoutGeneratorsOnlyGoodbyesAreBuilt) {
    RtcpMessageGenerator generator(messageBuilderFactory_, clock_, logger_);
    std::shared_ptr<parsing::RtcpDecryptedCompoundMessage> message;
    EXPECT_NE(FailureOf([&] {
                  generator.TryGenerateSenderReportMessage(SenderReport(1, 0), &message);
              }).find("senderReportGenerator needs to exist"),
              std::string::npos);
    EXPECT_NE(
        FailureOf([&] {
            generator.GenerateTavrinTemporaryMaximumMediaStreamBitRateNotificationOnNextSenderReport(Notification(1));
        }).find("tmmbnPacketGenerator needs to exist"),
        std::string::npos);

    const auto bye = parsing::RtcpGoodbyePacketBuilder()
                         .WithSsrcs({rtp::parsing::RtpSsrc(1), rtp::parsing::RtpSsrc(2)})
                         .WithReason("left")
                         .Build();
    {
        // A BYE with two sources raises one debug assertion but is still built, with the first
        // SSRC as the sender of the message. The inner scope limits the expectation to this one
        // call.
        tavrin::test::ExpectedDebugAssertions expected;
        ASSERT_TRUE(generator.TryGenerateGoodbye(bye, &message));
        EXPECT_EQ(expected.Count(), 1u);
    }
    EXPECT_EQ(TypesOf(*message), std::vector<RtcpPayloadType>{RtcpPayloadType::kGoodbye});
    EXPECT_EQ(message->GetSenderSsrc().ssrcIdentifier, 1u);
    const auto sent = std::dynamic_pointer_cast<parsing::RtcpGoodbyePacket>(message->GetPackets()[0]);
    ASSERT_NE(sent, nullptr);
    // The BYE in the message is a separate packet with the same sources and reason, not the object
    // passed in.
    EXPECT_NE(sent, bye);
    EXPECT_EQ(sent->GetMediaSsrcs(),
              (std::vector<rtp::parsing::RtpSsrc>{rtp::parsing::RtpSsrc(1), rtp::parsing::RtpSsrc(2)}));
    EXPECT_EQ(sent->GetReason(), "left");
    EXPECT_EQ(message->GetIndex()->word, 0u);

    // A BYE naming no source has no sender to go out from.
    message.reset();
    // Takes in debug assertions for the remainder of the test, which starts with the BYE that has
    // no source.
    tavrin::test::ExpectedDebugAssertions expected;
    EXPECT_FALSE(generator.TryGenerateGoodbye(parsing::RtcpGoodbyePacketBuilder().Build(), &message));
    EXPECT_EQ(message, nullptr);
    // The refused BYE did not consume an index: the last one built had 0, so this one gets 1.
    ASSERT_TRUE(generator.TryGenerateGoodbye(
        parsing::RtcpGoodbyePacketBuilder().WithSsrcs({rtp::parsing::RtpSsrc(9)}).Build(), &message));
    EXPECT_EQ(message->GetIndex()->word, 1u);
}

}  // namespace
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
