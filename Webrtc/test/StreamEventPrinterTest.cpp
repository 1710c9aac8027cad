/*
 * Pins down the exact text that stream events, identifiers and bit rate values produce when
 * written to a stream. Most expectations sit in a table that pairs a small function building and
 * printing a value with the literal string it must give; one loop runs them all. The values are
 * picked to show up narrowing, wrong signs, swapped fields and badly printed optionals.
 * Enumerations are checked separately, including numbers that have no name. Since whole strings
 * are compared, renaming or reordering a printed field means changing the expectation here too.
 */
#include "Protocol/BitRate/BitRateOverride.h"
#include "Protocol/BitRate/BitRateSource.h"
#include "Protocol/Rtcp/IRtcpDestinationOrigin.h"
#include "Protocol/Rtcp/IRtcpDestinationSubscription.h"
#include "Protocol/Rtcp/IRtcpSourceOrigin.h"
#include "Protocol/Rtcp/IRtcpSourceSubscription.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateLimitationReason.h"
#include "Protocol/Rtcp/ReceiverReport.h"
#include "Protocol/Rtcp/TavrinTemporaryMaximumMediaStreamBitRateNotification.h"
#include "Protocol/Rtcp/TemporaryMaximumMediaStreamBitRateRequest.h"
#include "Protocol/Rtp/IRtpMessageDestination.h"
#include "Protocol/Rtp/IRtpMessageSourceWithFeedback.h"
#include "Protocol/Rtp/Nack.h"
#include "Protocol/Rtp/NewFrame.h"
#include "Protocol/Rtp/ResendPacketRequest.h"
#include "Protocol/Rtp/StreamIdentifier.h"
#include "Protocol/Rtp/SubscriptionStreamIdentifier.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace {

using bitrate::BitRateOverride;
using bitrate::BitRateSource;
using rtcp::KeyFrameRequest;
using rtcp::ReceiverReport;
using rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification;
using rtcp::TemporaryMaximumMediaStreamBitRateRequest;
using rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
using rtp::Nack;
using rtp::NewFrame;
using rtp::ResendPacketRequest;

// Uses whichever stream operator is found for T, so the same helper serves records, identifiers
// and enumerations.
template <typename T>
std::string StreamEventPrinterPrinted(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

// One row of the table. The value is built inside the function, so rows with different types fit
// in one vector, and the name identifies the row when a comparison fails.
struct PrinterCase {
    const char* name;
    std::function<std::string()> print;
    const char* expected;
};

// Sets every field that is printed, with edge values where a wrong type would change the text.
ReceiverReport FullReceiverReport() {
    ReceiverReport report;
    report.subscriptionStreamId = 4;
    // The largest 32-bit value must print as 4294967295; as a signed number it would read -1.
    report.senderSsrc = 0xFFFFFFFF;
    report.mediaSsrc = 1234;
    // Must come out as the number 255 and not as a single character, which is how streams print
    // byte-sized integers by default.
    report.fractionLost = 255;
    report.cumulativeNumberOfPacketsLost = 17;
    // 65536 + 12 prints as 65548. Cut down to 16 bits it would be 12.
    report.extendedHighestSequenceNumberReceived = 65536 + 12;
    // A negative duration checks that the sign is kept and the unit follows the number: -3ms.
    report.interarrivalJitter = std::chrono::milliseconds(-3);
    report.senderReportCompactNtpTimeStamp = 99;
    report.delaySinceLastSr = 65536;
    // The optional has to be filled before the next line can write through it.
    report.roundTripTimeStatistics = rtcp::ReceiverReportRoundTripTimeStatistics{};
    // 2500 is not a whole number of milliseconds, so a conversion to a coarser unit would lose the
    // half; the expected text is 2500us.
    report.roundTripTimeStatistics->roundTripTime = std::chrono::microseconds(2500);
    return report;
}

// Shared by two rows. The bit rate source is left unset, so the first row prints N/A for it and
// the second fills it in.
TavrinTemporaryMaximumMediaStreamBitRateNotification Notification() {
    TavrinTemporaryMaximumMediaStreamBitRateNotification notification;
    notification.SenderSsrc = rtcp::parsing::RtcpSenderSsrc{9};
    notification.MediaSsrc = 10;
    // Larger than 4294967295, so it prints correctly only if the rate stays 64 bits wide from
    // field to stream.
    notification.BitRateBitsPerSecond = 5000000000ULL;
    notification.Reason = RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::NetworkLimited;
    notification.Overhead = 40;
    return notification;
}

TEST(StreamEventPrinterTest, EveryRecordPrintsItsFieldsInOrder) {
    const std::vector<PrinterCase> cases = {
        {"stream id", [] { return StreamEventPrinterPrinted(rtp::StreamIdentifier(4294967295U)); }, "4294967295"},
        {"subscription id", [] { return StreamEventPrinterPrinted(rtp::SubscriptionStreamIdentifier(7)); }, "7"},
        {"key frame without sender",
         [] {
             // An absent sender prints as N/A, which keeps it distinct from a sender whose number
             // is 0.
             return StreamEventPrinterPrinted(KeyFrameRequest{boost::none, 1234});
         },
         "KeyFrameRequest[SenderSsrc=N/A, MediaSsrc=1234]"},
        {"key frame with sender",
         [] {
             return StreamEventPrinterPrinted(KeyFrameRequest{5U, 6});
         },
         "KeyFrameRequest[SenderSsrc=5, MediaSsrc=6]"},
        {"nack sorted",
         [] {
             // The identifiers are given as 7, 3, 5 and then 5 is inserted again. The text 3, 5, 7
             // shows that they are kept sorted and without duplicates.
             Nack nack{1, {7, 3, 5}};
             nack.PacketIdentifiers.insert(5);
             return StreamEventPrinterPrinted(nack);
         },
         "Nack[MediaSsrc=1, PacketIdentifiers=3, 5, 7]"},
        {"nack empty",
         [] {
             // With no identifiers the field name and equals sign remain and nothing follows them,
             // not even a placeholder.
             return StreamEventPrinterPrinted(Nack{5, {}});
         },
         "Nack[MediaSsrc=5, PacketIdentifiers=]"},
        {"nack 64-bit identifiers",
         [] {
             // 0x100000000 is 4294967296, the first value that no longer fits in 32 bits;
             // truncated it would print as 0.
             return StreamEventPrinterPrinted(Nack{2, {0x100000000ULL}});
         },
         "Nack[MediaSsrc=2, PacketIdentifiers=4294967296]"},
        {"new frame",
         [] {
             // 0x1FFFFFFFF is 8589934591. Its low 32 bits alone would print as 4294967295.
             return StreamEventPrinterPrinted(NewFrame{3, 0x1FFFFFFFFULL});
         },
         "NewFrame[MediaSsrc=3, PacketIdentifier=8589934591]"},
        {"resend",
         [] {
             // Three different numbers in declaration order, so two swapped fields would change
             // the text.
             return StreamEventPrinterPrinted(ResendPacketRequest{1, 2, 3});
         },
         "ResendPacketRequest[SenderSsrc=1, MediaSsrc=2, PacketIdentifier=3]"},
        {"tmmbr",
         [] {
             return StreamEventPrinterPrinted(TemporaryMaximumMediaStreamBitRateRequest{11, 12, 13, 6000000000ULL, 44});
         },
         "TemporaryMaximumMediaStreamBitRateRequest[SubscriptionStreamId=11, SenderSsrc=12, MediaSsrc=13, "
         "BitRateBitsPerSecond=6000000000, Overhead=44]"},
        {"receiver report", [] { return StreamEventPrinterPrinted(FullReceiverReport()); },
         "ReceiverReport[subscriptionStreamId=4, senderSsrc=4294967295, mediaSsrc=1234, fractionLost=255, "
         "cumulativeNumberOfPacketsLost=17, extendedHighestSequenceNumberReceived=65548, interarrivalJitter=-3ms, "
         "senderReportCompactNtpTimeStamp=99, delaySinceLastSr=65536, roundTripTime=2500us]"},
        {"receiver report without round trip",
         [] {
             // Apart from fractionLost this relies on the default values of the record. The
             // missing round trip statistics print as 0us, not as N/A like other absent values.
             ReceiverReport report;
             report.fractionLost = 0;
             return StreamEventPrinterPrinted(report);
         },
         "ReceiverReport[subscriptionStreamId=0, senderSsrc=0, mediaSsrc=0, fractionLost=0, "
         "cumulativeNumberOfPacketsLost=0, extendedHighestSequenceNumberReceived=0, interarrivalJitter=0ms, "
         "senderReportCompactNtpTimeStamp=0, delaySinceLastSr=0, roundTripTime=0us]"},
        {"tmmbn with sender, no source", [] { return StreamEventPrinterPrinted(Notification()); },
         "TavrinTemporaryMaximumMediaStreamBitRateNotification[SenderSsrc=RtcpSenderSsrc[SsrcIdentifier=9], "
         "MediaSsrc=10, BitRateBitsPerSecond=5000000000, Reason=NetworkLimited, Overhead=40, BitRateSource=N/A]"},
        {"tmmbn without sender, with source",
         [] {
             // Works on its own copy and reverses both optionals: the sender is removed and the
             // source is set, so each prints its other form.
             auto notification = Notification();
             notification.SenderSsrc = boost::none;
             notification.Reason = RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::None;
             notification.BitRateSource = BitRateSource::Tmmbr;
             return StreamEventPrinterPrinted(notification);
         },
         "TavrinTemporaryMaximumMediaStreamBitRateNotification[SenderSsrc=N/A, MediaSsrc=10, "
         "BitRateBitsPerSecond=5000000000, Reason=None, Overhead=40, BitRateSource=Tmmbr]"},
        {"override", [] { return StreamEventPrinterPrinted(BitRateOverride{uint64_t{300000}}); },
         "BitRateOverride[BitsPerSecond=300000]"},
        {"override cleared", [] { return StreamEventPrinterPrinted(BitRateOverride{}); },
         "BitRateOverride[BitsPerSecond=N/A]"},
    };
    for (const auto& c : cases) {
        // An expectation does not end the test, so one wrong text still lets the remaining rows
        // run.
        EXPECT_EQ(c.print(), c.expected) << c.name;
    }
}

TEST(StreamEventPrinterTest, EnumerationsPrintTheirNamesAndUnknownValues) {
    using Reason = RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;
    EXPECT_EQ(StreamEventPrinterPrinted(Reason::UploadLimited), "UploadLimited");
    EXPECT_EQ(StreamEventPrinterPrinted(Reason::DownloadLimited), "DownloadLimited");
    EXPECT_EQ(StreamEventPrinterPrinted(Reason::PublisherLimited), "PublisherLimited");
    // A number without a name prints the fully qualified type and the value, so moving the
    // enumeration to another namespace changes this text.
    EXPECT_EQ(StreamEventPrinterPrinted(static_cast<Reason>(5)),
              "[Unknown tavrin::protocol::rtcp::parsing::RtcpTemporaryMaximumMediaStreamBitRateLimitationReason=5]");
    EXPECT_EQ(StreamEventPrinterPrinted(BitRateSource::None), "None");
    EXPECT_EQ(StreamEventPrinterPrinted(BitRateSource::Override), "Override");
    EXPECT_EQ(StreamEventPrinterPrinted(BitRateSource::AvailableBandwidth), "AvailableBandwidth");
    // 4000000000 lies above the signed 32-bit maximum of 2147483647, so the fallback must print
    // the value as unsigned to avoid a negative number.
    EXPECT_EQ(StreamEventPrinterPrinted(static_cast<BitRateSource>(4000000000U)),
              "[Unknown tavrin::protocol::bitrate::BitRateSource=4000000000]");
}

}  // namespace
}  // namespace protocol
}  // namespace tavrin
