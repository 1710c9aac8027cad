// Bit-rate feedback: TMMBR (RTPFB format 3) built from bit rates, and the bit-rate notification
// (format 30), both read at every two-fragment cut to their fields and written back byte for byte;
// TMMBN (format 4) kept whole; refused lengths.
#include "Common/System/InputDropCounter.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using memory::Buffer2;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;
using View = memory::Buffer2View<const uint8_t*>;
using TmmbrEntry = RtcpTemporaryMaximumMediaStreamBitRateRequestContentEntry;
using TmmbnEntry = RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry;
using Reason = RtcpTemporaryMaximumMediaStreamBitRateLimitationReason;

// clang-format off
const std::string kBitRateCompound =
    // RR without blocks from 11223344
    "80c90001 11223344"
    // RTPFB FMT 3 (TMMBR), length 6, media 0: entries for 55667788 at exponent 3, mantissa 125000,
    // overhead 30, and for 01020304 at exponent 63, mantissa 131071, overhead 511
    " 83cd0006 11223344 00000000 55667788 0fd0901e 01020304 ffffffff"
    // RTPFB FMT 30 (bit-rate notification), length 8, media 99aabbcc: 55667788 at exponent 5,
    // mantissa 78125, overhead 40, reason 2; 01020304 at exponent 0, mantissa 0, overhead 0, reason 9
    // with reserved bits set
    " 9ecd0008 11223344 99aabbcc 55667788 16625a28 20000000 01020304 00000000 90abcdef"
    // RTPFB FMT 4 (TMMBN, RFC 5104 section 4.2.2): one entry, kept whole
    " 84cd0004 11223344 00000000 55667788 0fd0901e";
// clang-format on

class RtcpBitRateFeedbackPacketTest : public ::testing::Test {
protected:
    // Reads the packets as one fragment. False means that the whole compound was refused, and the
    // message pointer is then expected to stay null.
    bool Read(const std::string& hex, std::shared_ptr<RtcpDecryptedCompoundMessage>* message) const {
        const Buffer2 buffer = MakeFragmented({FromHex(hex)});
        return reader.TryBuildMessage(View(buffer), 0, message);
    }
    // Wraps the packet in a compound, since the writer takes whole messages. The result holds the
    // packet's bytes alone, and the compound's sender SSRC of 1 does not replace the one in the
    // packet: a packet from 11223344 is written with 11223344.
    std::string Write(const std::shared_ptr<IRtcpPacket>& packet) const {
        Buffer2 written;
        EXPECT_TRUE(writer.TryWritePayloadToBuffer(
            RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(packet).Build(), &written));
        return ToHex(BytesOf(written));
    }
    static std::string Printed(const system::IPrintable& printable) {
        std::ostringstream stream;
        printable.Print(&stream);
        return stream.str();
    }

    // The order of these members matters, as they are initialised from top to bottom: the factory
    // needs the buffer factory, and the two references are taken from the factory and depend on it
    // for as long as they are used.
    std::shared_ptr<memory::BufferFactory> bufferFactory = std::make_shared<memory::BufferFactory>();
    RtcpMessageReaderFactory factory{bufferFactory};
    const RtcpDecryptedCompoundMessageReader& reader = *factory.GetDecryptedCompoundMessageReader();
    const RtcpDecryptedCompoundMessageWriter& writer = *factory.GetDecryptedCompoundMessageWriter();
};

// The compound is 8 + 28 + 36 + 20 = 92 bytes, so it is read at 93 cuts. Each pass checks the
// class and the fields of the packets and then the written bytes, so a field that spans two
// fragments is read across the border at some cut.
TEST_F(RtcpBitRateFeedbackPacketTest, ReadsRequestsAndNotificationsAtEveryCutAndWritesThemBack) {
    const auto bytes = FromHex(kBitRateCompound);
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        const Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        ASSERT_TRUE(reader.TryBuildMessage(View(buffer), 0, &message));
        ASSERT_EQ(message->GetPackets().size(), 4u);

        const auto* tmmbr =
            dynamic_cast<const RtcpTemporaryMaximumMediaStreamBitRateRequestPacket*>(message->GetPackets()[1].get());
        ASSERT_NE(tmmbr, nullptr);
        // The size follows from the length field, which counts 32-bit words less one: (6 + 1) * 4
        // = 28.
        EXPECT_EQ(tmmbr->GetSize(), 28u);
        // The single SSRC listed is the media SSRC of the header, here 0. The streams that the
        // entries name are not in this list, so code looking for the target of a request has to go
        // to the entries.
        EXPECT_EQ(tmmbr->GetMediaSsrcs(), std::vector<rtp::parsing::RtpSsrc>{rtp::parsing::RtpSsrc(0)});
        const auto& requested = tmmbr->GetFeedbackControlInformationAsTmmbr()->GetContentEntries();
        ASSERT_EQ(requested.size(), 2u);
        EXPECT_EQ(requested[0].ssrc, 0x55667788u);
        // The word 0fd0901e holds the exponent in its upper 6 bits, the mantissa in the next 17
        // and the overhead in the lower 9: 3, 125000 and 30. The rate is 125000 * 8 = 1000000.
        EXPECT_EQ(requested[0].GetMaxTbrExponent(), 3u);
        EXPECT_EQ(requested[0].GetMantissa(), 125000u);
        EXPECT_EQ(requested[0].GetMeasureOverhead(), 30u);
        EXPECT_EQ(requested[0].GetBitRate(), 1000000u);
        EXPECT_EQ(requested[1].GetMaxTbrExponent(), 63u);
        EXPECT_EQ(requested[1].GetMantissa(), 131071u);
        EXPECT_EQ(requested[1].GetMeasureOverhead(), 511u);
        // 131071 shifted left by 63 does not fit in 64 bits. The result stays at the largest value
        // instead of wrapping round to a small rate.
        EXPECT_EQ(requested[1].GetBitRate(), std::numeric_limits<uint64_t>::max());  // saturated

        const auto* tmmbn = dynamic_cast<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket*>(
            message->GetPackets()[2].get());
        ASSERT_NE(tmmbn, nullptr);
        EXPECT_EQ(tmmbn->GetSize(), 36u);
        EXPECT_EQ(tmmbn->GetMediaSsrcs().at(0), 0x99aabbccu);
        const auto& notified = tmmbn->GetFeedbackControlInformationAsTavrinTmmbn()->GetContentEntries();
        ASSERT_EQ(notified.size(), 2u);
        // The entry keeps its two words as read; the getters take the fields out of them. The rate
        // is 78125 * 32 = 2500000, and the reason is the upper 4 bits of the second word, so
        // 20000000 gives 2.
        EXPECT_EQ(notified[0], (TmmbnEntry{0x55667788, 0x16625a28, 0x20000000}));
        EXPECT_EQ(notified[0].GetBitRate(), 2500000u);
        EXPECT_EQ(notified[0].GetMeasureOverhead(), 40u);
        EXPECT_EQ(notified[0].GetTbrLimitReason(), 2u);
        // A mantissa of 0 is a rate of 0, not a missing one.
        EXPECT_EQ(notified[1].GetBitRate(), 0u);
        EXPECT_EQ(notified[1].GetTbrLimitReason(), 9u);  // carried, not judged here

        const auto* standardTmmbn =
            dynamic_cast<const RtcpUnknownTransportLayerFeedbackPacket*>(message->GetPackets()[3].get());
        ASSERT_NE(standardTmmbn, nullptr);
        EXPECT_EQ(standardTmmbn->GetFeedbackControlInformation()->GetFeedbackMessageType(), 4u);

        Buffer2 written;
        ASSERT_TRUE(writer.TryWritePayloadToBuffer(message, &written));
        // The second notification entry ends in 90abcdef: the reason 9 and 28 reserved bits that
        // are not zero. They have to come back as they were, so the entry must not be rebuilt from
        // its fields when it is written.
        EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
    }
}

// A rate is stored with the smallest exponent that brings it down to 17 bits, and the bits shifted
// out are lost. 262143 does not fit in 17 bits, so it becomes 131071 with exponent 1 and reads
// back as 262142.
TEST_F(RtcpBitRateFeedbackPacketTest, EncodesBitRatesIntoSeventeenBitsOfMantissa) {
    struct Case {
        uint64_t bitsPerSecond;
        unsigned exponent;
        uint32_t mantissa;
    };
    // The cases sit on both sides of each change of exponent: 131071 is the last rate stored with
    // exponent 0 and 131072 the first with 1. The largest 64-bit rate needs 64 - 17 = 47.
    const Case cases[] = {
        {0, 0, 0},
        {1, 0, 1},
        {131071, 0, 131071},
        {131072, 1, 65536},
        {262143, 1, 131071},
        {262144, 2, 65536},
        {1000000, 3, 125000},
        {2500000, 5, 78125},
        {std::numeric_limits<uint64_t>::max(), 47, 131071},
    };
    RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder builder;
    builder.SetSenderSsrc(1);
    for (const auto& test : cases) {
        // All entries name the same stream. They are neither merged nor replaced, so the entries
        // can be matched with the cases by index.
        builder.AddBitRate(rtp::parsing::RtpSsrc(7), test.bitsPerSecond);
    }
    const auto packet = builder.Build();
    const auto& entries = packet->GetFeedbackControlInformationAsTmmbr()->GetContentEntries();
    ASSERT_EQ(entries.size(), std::size(cases));
    for (size_t index = 0; index < entries.size(); ++index) {
        SCOPED_TRACE(cases[index].bitsPerSecond);
        EXPECT_EQ(entries[index].ssrc, 7u);
        EXPECT_EQ(entries[index].GetMaxTbrExponent(), cases[index].exponent);
        EXPECT_EQ(entries[index].GetMantissa(), cases[index].mantissa);
        // No overhead was passed to AddBitRate, so 30 is what the builder fills in.
        EXPECT_EQ(entries[index].GetMeasureOverhead(), 30u);
        // Never above the rate asked for, below it by less than one step of the exponent.
        EXPECT_LE(entries[index].GetBitRate(), cases[index].bitsPerSecond);
        // With exponent 0 the step is 1, so the rate has to come back exactly. For the largest
        // rate the loss is 2^47 - 1, just under the step of 2^47.
        EXPECT_LT(cases[index].bitsPerSecond - entries[index].GetBitRate(), uint64_t{1} << cases[index].exponent);
        // Both kinds of entry must pack rate and overhead into the same word, so a change to one
        // encoding has to be made to the other as well.
        const auto notification = TmmbnEntry::Create(7, cases[index].bitsPerSecond, 30, Reason::NetworkLimited);
        EXPECT_EQ(notification.maxTotalBitRateAndOverhead, entries[index].maxTotalBitRateAndOverhead);
    }
    // The error stream is optional; null asks for the verdict alone.
    EXPECT_TRUE(packet->VerifyValid(nullptr));
}

TEST_F(RtcpBitRateFeedbackPacketTest, BuildsARequestWithMediaSsrcZero) {
    // RFC 5104 section 4.2.1.2: the media source SSRC is not used and set to 0; the entry names the stream.
    const auto packet = RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder()
                            .SetSenderSsrc(1)
                            .AddBitRate(rtp::parsing::RtpSsrc(2), 1000000)
                            .Build();
    // Length 4 is the sender and media SSRC words plus two words for the one entry, and the size
    // is (4 + 1) * 4 = 20. The media SSRC was never set on the builder, which leaves it at 0
    // instead of failing.
    EXPECT_EQ(Write(packet),
              "83cd0004"
              "00000001"
              "00000000"
              "00000002"
              "0fd0901e");
    EXPECT_EQ(packet->GetSize(), 20u);
    // The whole printed text is pinned, so renaming or reordering a printed field means changing
    // it here too.
    EXPECT_EQ(Printed(*packet),
              "RtcpTemporaryMaximumMediaStreamBitRateRequestPacket[RtcpTransportLayerFeedbackHeader[RtcpHeader["
              "Version=2, PacketTypeSpecificInformation=3, PayloadType=RTPFB, Length=4], "
              "RtcpSenderSsrc[SsrcIdentifier=1], MediaSsrc=0], FCI[RtcpTemporaryMaximumMediaStreamBitRateRequest["
              "TmmbrContentEntry[Ssrc[2], Mantissa[125000], MaxTbrExponent[3], MeasureOverhead[30]]]]]");

    // The sender SSRC has no default, unlike the media SSRC of a request. The failure line is
    // reached when Build returns, and the text is searched for inside the exception's message, so
    // words around it may differ.
    try {
        RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder().AddBitRate(rtp::parsing::RtpSsrc(2), 1).Build();
        ADD_FAILURE() << "built without a sender SSRC";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what()).find("senderSsrc_ needs to be set"), std::string::npos);
    }

    // No entry: length 2, refused by VerifyValid and by the writer, failing the whole message.
    const auto empty = RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder().SetSenderSsrc(1).Build();
    // Build itself does not object to a request without entries; the length then covers the two
    // SSRC words and nothing else.
    EXPECT_EQ(empty->GetRtcpHeader().length, 2u);
    EXPECT_EQ(Printed(*empty->GetFeedbackControlInformationAsTmmbr()),
              "RtcpTemporaryMaximumMediaStreamBitRateRequest[]");
    std::ostringstream errors;
    EXPECT_FALSE(empty->VerifyValid(&errors));
    EXPECT_EQ(errors.str(),
              "The FCI field of a Temporary Maximum Media Stream Bit Rate Request (TMMBR) message SHALL contain one "
              "or more FCI entries. (RFC 5104 section 4.2.1).  This packet has: [0] entries.");
    // Writing the invalid packet trips a debug assertion, which would fail the test without this
    // guard. The guard starts after the VerifyValid call above, which reports the same error
    // through its stream and must not assert.
    tavrin::test::ExpectedDebugAssertions assertions;
    Buffer2 written;
    EXPECT_FALSE(writer.TryWritePayloadToBuffer(
        RtcpDecryptedCompoundMessageBuilder().WithSenderSsrc({1}).AddPacket(empty).Build(), &written));
    EXPECT_GE(assertions.Count(), 1u);
}

// Unlike a request, a notification may be empty: it is written with length 2, the two SSRC words.
// With entries the length grows by three words each.
TEST_F(RtcpBitRateFeedbackPacketTest, BuildsNotificationsWithAnyNumberOfEntries) {
    const auto empty = RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder()
                           .WithSenderSsrc(1)
                           .WithMediaSsrc(2)
                           .Build();
    EXPECT_EQ(Write(empty),
              "9ecd0002"
              "00000001"
              "00000002");
    EXPECT_EQ(Printed(*empty->GetFeedbackControlInformationAsTavrinTmmbn()),
              "RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification[]");

    RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder builder;
    builder.WithSenderSsrc(0x11223344).WithMediaSsrc(0x99aabbcc);
    // The first two entries share an SSRC and both are kept, in the order added. The second has
    // exponent 0, so its word is 131071 shifted left by 9, 03fffe00; the third has exponent 1 and
    // all mantissa and overhead bits set, 07ffffff.
    builder.AddRequestContentEntry(TmmbnEntry::Create(0x11223344, 2500000, 40, Reason::DownloadLimited))
        .AddRequestContentEntry(TmmbnEntry::Create(0x11223344, 131071, 0, Reason::None))
        .AddRequestContentEntry(TmmbnEntry::Create(5, 262143, 511, Reason::NetworkLimited));
    const auto packet = builder.Build();
    // 2 + 3 * 3 = 11 words, and (11 + 1) * 4 = 48 bytes.
    EXPECT_EQ(packet->GetRtcpHeader().length, 11u);
    EXPECT_EQ(packet->GetSize(), 48u);
    EXPECT_EQ(Write(packet),
              "9ecd000b11223344"
              "99aabbcc"
              "11223344"
              "16625a28"
              "20000000"
              "11223344"
              "03fffe00"
              "00000000"
              "00000005"
              "07ffffff"
              "40000000");
    // SSRCs are printed in decimal: 287454020 is 0x11223344. The reasons print as the numbers 2, 0
    // and 4, which are the upper 4 bits of the last word of each entry above.
    EXPECT_EQ(Printed(*packet),
              "RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket[RtcpTransportLayerFeedbackHeader["
              "RtcpHeader[Version=2, PacketTypeSpecificInformation=30, PayloadType=RTPFB, Length=11], "
              "RtcpSenderSsrc[SsrcIdentifier=287454020], MediaSsrc=2578103244], "
              "FCI[RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification["
              "TavrinTmmbnContentEntry[Ssrc[287454020], Mantissa[78125], MaxTbrExponent[5], MeasureOverhead[40], "
              "TbrLimitReason[2]], "
              "TavrinTmmbnContentEntry[Ssrc[287454020], Mantissa[131071], MaxTbrExponent[0], MeasureOverhead[0], "
              "TbrLimitReason[0]], "
              "TavrinTmmbnContentEntry[Ssrc[5], Mantissa[131071], MaxTbrExponent[1], MeasureOverhead[511], "
              "TbrLimitReason[4]]]]]");

    // A notification needs both SSRCs set by the caller. With neither set the error names the
    // sender, so that one is checked first.
    const std::pair<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder, std::string> cases[] = {
        {RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder().WithMediaSsrc(2),
         "senderSsrc_ needs to be set"},
        {RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder(), "senderSsrc_ needs to be set"},
        {RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder().WithSenderSsrc(1),
         "mediaSsrc_ needs to be set"},
    };
    for (const auto& [failing, text] : cases) {
        try {
            failing.Build();
            ADD_FAILURE() << "no exception for " << text;
        } catch (const system::TavrinException& exception) {
            EXPECT_NE(std::string(exception.what()).find(text), std::string::npos) << exception.what();
        }
    }
}

TEST_F(RtcpBitRateFeedbackPacketTest, RefusesRequestsAndNotificationsWhoseLengthsDoNotHold) {
    // The lengths are judged against entries of 8 bytes for a request and 12 for a notification,
    // after a 12-byte header. A request of length 5 has 24 bytes, of which 12 remain, one entry
    // and a half; a notification of length 6 leaves 16, one entry and 4 bytes. Others claim more
    // than there is: length 4 needs 20 bytes where 16 follow.
    struct Case {
        const char* what;
        const char* hex;
    };
    // clang-format off
    const Case cases[] = {
        {"TMMBR of length 2: no entry", "83cd0002 11223344 00000000"},
        {"TMMBR of length 1: no media SSRC", "83cd0001 11223344"},
        {"TMMBR with an entry and a half", "83cd0005 11223344 00000000 55667788 0fd0901e 01020304"},
        {"TMMBR with half an entry", "83cd0003 11223344 00000000 55667788"},
        {"TMMBR whose entry reaches past the end", "80c90001 11223344 83cd0004 11223344 00000000 55667788"},
        {"notification with an entry and 4 bytes", "9ecd0006 11223344 00000000 55667788 16625a28 20000000 01020304"},
        {"notification with 4 bytes", "9ecd0003 11223344 00000000 55667788"},
        {"notification of length 0 after an RR", "80c90001 11223344 9ecd0000"},
        {"notification whose entry reaches past the end", "9ecd0005 11223344 00000000 55667788 16625a28"},
    };
    // clang-format on
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-compound");
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        EXPECT_FALSE(Read(test.hex, &message));
        // A refused compound leaves the output untouched, also when a valid receiver report stood
        // before the bad packet: there is no partial message.
        EXPECT_EQ(message, nullptr);
        // Each refusal is counted once, whichever check found it.
        EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), refusedBefore + 1);
    }
}

// Builds the packets straight from a header, because the builders work out the length themselves
// and could not give a wrong one.
TEST_F(RtcpBitRateFeedbackPacketTest, VerifyValidComparesTheLengthFieldWithTheEntries) {
    RtcpTransportLayerFeedbackPacketHeader header;
    // 0x9e is version 2 in the upper two bits, no padding, and format 30 in the lower five.
    header.header.firstByte = 0x9e;
    header.header.payloadType = RtcpPayloadType::kTransportLayerFeedback;
    header.header.length = 3;  // one entry needs 5
    const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket notification(
        header, std::make_shared<const RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification>(
                    std::vector<TmmbnEntry>{TmmbnEntry{1, 2, 3}}));
    std::ostringstream errors;
    EXPECT_FALSE(notification.VerifyValid(&errors));
    // The expected value is the header's three words plus three for the entry, less one: 5. A
    // request entry has two words, so the same header gives 4 below.
    EXPECT_EQ(errors.str(),
              "The length field must be consistent with the actual length of the packet. Length field contains [3]. "
              "Calculated length - 1 is [5]");
    // Format 3 in place of 30, to match the request; the length of 3 stays and is wrong for this
    // packet as well.
    header.header.firstByte = 0x83;
    const RtcpTemporaryMaximumMediaStreamBitRateRequestPacket request(
        header, std::make_shared<const RtcpTemporaryMaximumMediaStreamBitRateRequest>(
                    std::vector<TmmbrEntry>{TmmbrEntry{1, 2}}));
    // Empties the stream, since the second text would otherwise be added behind the first and the
    // comparison would fail.
    errors.str("");
    EXPECT_FALSE(request.VerifyValid(&errors));
    EXPECT_EQ(errors.str(),
              "The length field must be consistent with the actual length of the packet. Length field contains [3]. "
              "Calculated length - 1 is [4].");
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
