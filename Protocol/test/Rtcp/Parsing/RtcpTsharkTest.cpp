// Compound RTCP our writer produces (a built receiver report; RR, SDES, PLI, APP, BYE and REMB read
// and written again; built SR, RR with a block, NACK, PLI, SDES and BYE) dissected by tshark's RTCP dissector:
// packet types, lengths and fields as written, and nothing malformed. Bit-rate feedback: a built TMMBR,
// a TMMBN read and written back, a built bit-rate notification.
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunkBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder.h"
#include "ProtocolTest/PcapWriter.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;

// clang-format off
const std::string kCompound =
    // RR without blocks from 11223344
    "80c90001 11223344"
    // SDES: chunk 11223344, CNAME "abcd", end
    " 81ca0003 11223344 01046162 63640000"
    // PSFB FMT 1 (PLI): sender 11223344, media 55667788
    " 81ce0002 11223344 55667788"
    // APP subtype 0, name "TEST", 4 bytes of data
    " 80cc0003 11223344 54455354 01020304"
    // BYE: 11223344
    " 81cb0001 11223344"
    // PSFB FMT 15 (REMB): one SSRC, 55667788, exponent 6, mantissa 139487
    " 8fce0005 11223344 00000000 52454d42 011a20df 55667788";
// clang-format on

TEST(RtcpTsharkTest, DissectsOurCompoundPacketsWithoutComplaint) {
    // Each compound goes through the pair this one factory hands out: the reader turns bytes into
    // a message and the writer turns a message into bytes. A writer fault that the reader mirrors
    // would pass a plain round trip, which is why the bytes then go to tshark as a second opinion.
    RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    // One entry becomes one UDP datagram and so one line of tshark output. The order of the pushes
    // therefore fixes the indices checked below: lines[0] is the built empty report, lines[1] the
    // compound read and written again, lines[2] the one from the packet builders.
    std::vector<std::vector<uint8_t>> datagrams;
    RtcpDecryptedCompoundMessageBuilder builder;
    memory::Buffer2 written;
    // The smallest compound: a header and the sender's SSRC, 8 bytes. An RTCP length counts 32-bit
    // words less one, so two words give the length 1 expected in lines[0].
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(
        builder.WithSenderSsrc({0x11223344}).AddEmptyReceiverReportPacket({0x11223344}).Build(), &written));
    // The bytes are taken out here because the same buffer object is handed to the writer again
    // for the next two compounds.
    datagrams.push_back(BytesOf(written));
    // Six packets of differing kinds go through the reader as one buffer. Each packet is found
    // only by adding up the lengths of those before it, so a wrong length anywhere shifts the
    // rest.
    const memory::Buffer2 buffer = MakeFragmented({FromHex(kCompound)});
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
        memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
    // No byte comparison with kCompound is made in this test; what was written is judged by
    // tshark's fields alone. The feedback test below compares bytes as well.
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
    datagrams.push_back(BytesOf(written));

    // One block object is shared by the sender report and the receiver report of the third
    // compound. That is why tshark is expected to list its values twice, as in "-3,-3". A change
    // to a value here has to be made in both halves of the expected string.
    auto block = std::make_shared<RtcpReportPacketReportBlock>();
    block->mediaSsrc = 0x55667788;
    block->fractionLost = 64;
    // The field is a signed 24-bit number on the wire, so -3 travels as fffffd. A negative count
    // is legal, since duplicates can make more packets arrive than were expected, and it shows
    // whether the sign survives the narrowing from 32 bits.
    block->cumulativeNumberOfPacketsLost = -3;
    // The upper 16 bits count sequence number cycles and the lower 16 hold the number itself:
    // 0x00010203 is cycle 1 and 0x0203, or 515. With a cycle other than zero, swapped halves would
    // show.
    block->extendedHighestSequenceNumberReceived = 0x00010203;
    block->interarrivalJitter = 17;
    // Sender information exists only in a sender report, so its packet count of 70 appears once in
    // the output although two reports are written. The two timestamps and the octet count are not
    // among the fields requested from tshark.
    SenderInfo info;
    info.ntpTimestamp = 0xe020a2a952a53fc0u;
    info.rtpTimestamp = 90000;
    info.sendersPacketCount = 70;
    info.sendersOctetCount = 4637;
    RtcpDecryptedCompoundMessageBuilder typed;
    // The numbers 100, 102 and 300 exercise both forms of a generic NACK entry, a 16-bit
    // identifier plus a mask of the 16 numbers after it. 102 is 100 + 2 and fits the mask as bit
    // 1, or 0x0002. 300 lies beyond 116 and needs a second entry with an empty mask. The compound
    // opens with a report, as RTCP requires of a compound packet.
    typed.WithSenderSsrc({0x11223344})
        .AddPacket(RtcpSenderReportPacketBuilder()
                       .WithSenderSsrc({0x11223344})
                       .WithSenderInfo(info)
                       .AddReportBlock(block)
                       .Build())
        .AddPacket(RtcpReceiverReportPacketBuilder().WithSenderSsrc({0x11223344}).AddReportBlock(block).Build())
        .AddPacket(RtcpGenericNackPacketBuilder()
                       .WithSenderSsrc({0x11223344})
                       .WithMediaSsrc(0x55667788)
                       .AddPacketIdentifier(100)
                       .AddPacketIdentifier(102)
                       .AddPacketIdentifier(300)
                       .Build())
        .AddPacket(
            RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc({0x11223344}).WithMediaSsrc(0x55667788).Build())
        .AddPacket(RtcpSourceDescriptionPacketBuilder()
                       .AddSourceDescriptionChunk(
                           RtcpSourceDescriptionChunkBuilder(rtp::parsing::RtpSsrc(0x11223344))
                               .AddCnameDescriptionItem(MakeFragmented({{'t', 'a', 'v', 'r', 'i', 'n'}}))
                               .Build())
                       .Build())
        .AddPacket(RtcpGoodbyePacketBuilder().WithSsrcs({rtp::parsing::RtpSsrc(0x11223344)}).WithReason("bye").Build());
    // Build is called only here, after the chain has added all six packets. The assertion stops
    // the test on a failed write, so the bytes of the previous compound, still in the buffer,
    // cannot be taken for this one.
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(typed.Build(), &written));
    datagrams.push_back(BytesOf(written));

    // The directory object has to outlive the tshark run, because the capture is opened by its
    // path from another process. It is a local of the test, so it lasts to the end of the body.
    tavrin::test::ScratchDirectory directory("tavrin-rtcp-pcap");
    const std::string path = directory.File("rtcp.pcap");
    protocol::test::PcapWriter pcap(path);
    // Source and destination port are both 5005. The number itself is arbitrary but must match the
    // decode rule in the tshark arguments, which is what makes tshark treat this UDP traffic as
    // RTCP.
    for (const auto& datagram : datagrams) {
        pcap.Write(5005, 5005, datagram);
    }
    // Closed before tshark starts, since the other process reads the file by its path and must
    // find every datagram in it.
    pcap.Close();

    // tshark prints one line per datagram with the fields in the order of the -e options, so that
    // order defines the indices used below: 0 is the packet type, 8 the malformed marker, 11 the
    // REMB mantissa. occurrence=a keeps the values of all packets in a compound, joined by commas,
    // while the bar separates fields. Adding an option in the middle shifts every later index.
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5005,rtcp",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "rtcp.pt",
                                                            "-e",
                                                            "rtcp.length",
                                                            "-e",
                                                            "rtcp.senderssrc",
                                                            "-e",
                                                            "rtcp.ssrc.cum_nr",
                                                            "-e",
                                                            "rtcp.ssrc.high_seq",
                                                            "-e",
                                                            "rtcp.sender.packetcount",
                                                            "-e",
                                                            "rtcp.rtpfb.nack_pid",
                                                            "-e",
                                                            "rtcp.rtpfb.nack_blp",
                                                            "-e",
                                                            "_ws.malformed",
                                                            "-e",
                                                            "_ws.expert.severity",
                                                            "-e",
                                                            "rtcp.sdes.text",
                                                            "-e",
                                                            "rtcp.psfb.remb.fci.br_mantissa"});
    // The error output is attached because a bad field name or capture file makes tshark stop with
    // its explanation there and not in the normal output.
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    // Trimming drops the final newline, which would otherwise split into an extra empty line. It
    // removes white space only, so the bars that stand for empty trailing fields stay and the
    // field counts below hold.
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    // Three datagrams were written, so a different count means one was lost or the output holds
    // something else. Stopping here keeps the indexing below within bounds.
    ASSERT_EQ(lines.size(), 3u) << result.output;
    // The whole line is compared: three filled fields and then nine empty ones. The empty ones
    // include the malformed marker and the expert severity, so this also states that tshark had
    // nothing to object to.
    EXPECT_EQ(lines[0], "201|1|0x11223344|||||||||") << result.output;
    std::vector<std::string> fields;
    boost::algorithm::split(fields, lines[1], boost::is_any_of("|"));
    // Twelve fields for twelve -e options. An empty field still counts, as split keeps the empty
    // strings between neighbouring bars.
    ASSERT_EQ(fields.size(), 12u) << lines[1];
    // The packet types in the order of kCompound: RR, SDES, PLI, APP, BYE, REMB. Type 206 occurs
    // twice because PLI and REMB are both payload-specific feedback and differ only in their
    // format number.
    EXPECT_EQ(fields[0], "201,202,206,204,203,206");
    // Lengths in words less one, equal to the ones in kCompound. The SDES packet, for instance,
    // has a header, an SSRC and 8 octets of items with their padding: 16 bytes, 4 words, length 3.
    EXPECT_EQ(fields[1], "1,3,2,3,1,5");
    // Field 8 is filled when a dissector runs past the data it was given, and field 9 when tshark
    // attaches an expert remark to the packet. Both must be empty for the compound to count as
    // well formed.
    EXPECT_EQ(fields[8], "");
    EXPECT_EQ(fields[9], "");
    EXPECT_EQ(fields[10], "abcd");
    // The REMB word 011a20df holds one octet for the SSRC count, 6 bits of exponent and 18 of
    // mantissa. 1a20df splits into 000110, or 6, and 0x220df, or 139487.
    EXPECT_EQ(fields[11], "139487");
    // split replaces the contents of the vector, so nothing from lines[1] remains in it.
    boost::algorithm::split(fields, lines[2], boost::is_any_of("|"));
    ASSERT_EQ(fields.size(), 12u) << lines[2];
    EXPECT_EQ(fields[0], "200,201,205,206,202,203");
    // Again words less one. The sender report has 2 words of header and SSRC, 5 of sender
    // information and 6 for the block: 13, so 12. Without sender information the receiver report
    // has 8, so 7. The NACK's two entries make 5 words, so 4. The goodbye packs the reason's
    // length octet and "bye" into exactly one word: 3 words, so 2.
    EXPECT_EQ(fields[1], "12,7,4,2,4,2");
    EXPECT_EQ(fields[3], "-3,-3");
    EXPECT_EQ(fields[4], "515,515");  // the sequence number, the low 16 bits
    EXPECT_EQ(fields[5], "70");
    EXPECT_EQ(fields[6], "100,102,300");  // tshark lists the masked one too
    // One mask per entry: bit 1 for 102 after the identifier 100, and none for the entry that
    // starts at 300. Three separate entries would give the same identifiers but fail here.
    EXPECT_EQ(fields[7], "0x0002,0x0000");
    EXPECT_EQ(fields[8], "") << lines[2];
    EXPECT_EQ(fields[9], "") << lines[2];
    EXPECT_EQ(fields[10], "tavrin,bye") << lines[2];  // the CNAME, then the reason
}

// Payload-specific and transport-layer feedback as read and written back: each format's control
// information reaches tshark field by field, and the kept ones as their own bytes.
TEST(RtcpTsharkTest, DissectsOurFeedbackWrittenBackFieldByField) {
    // clang-format off
    const std::string feedback =
        // RR without blocks from 11223344
        "80c90001 11223344"
        // PSFB FMT 4 (FIR): entries (01020304, seq 5) and (0a0b0c0d, seq 6)
        " 84ce0006 11223344 00000000 01020304 05000000 0a0b0c0d 06000000"
        // PSFB FMT 2 (SLI), kept as read: first 1, number 2, picture 3
        " 82ce0003 11223344 55667788 00004083"
        // PSFB FMT 15 (REMB): two SSRCs, exponent 2, mantissa 179422
        " 8fce0006 11223344 00000000 52454d42 020abcde 55667788 01020304"
        // RTPFB FMT 3 (TMMBR): 55667788, exponent 3, mantissa 1000, overhead 40
        " 83cd0004 11223344 00000000 55667788 0c07d028"
        // RTPFB FMT 15 (transport-wide CC), kept as read: packet 1, received 1 ms after the reference
        " 8fcd0005 11223344 55667788 00010001 00000000 20010400";
    // clang-format on
    RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    // Every format here has its own layout of control information after the two SSRCs, and the
    // compound again begins with a receiver report so that it is a valid one.
    const memory::Buffer2 buffer = MakeFragmented({FromHex(feedback)});
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
        memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
    memory::Buffer2 written;
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
    // Read and written bytes must be the same, so the input has to be in the exact form the writer
    // chooses: zero reserved octets and unchanged exponents. An equal bit rate with another
    // exponent and mantissa would already fail here. ASSERT is used because the tshark fields
    // would say nothing new about differing bytes.
    ASSERT_EQ(BytesOf(written), FromHex(feedback));

    tavrin::test::ScratchDirectory directory("tavrin-rtcp-pcap");
    const std::string path = directory.File("rtcp.pcap");
    protocol::test::PcapWriter pcap(path);
    // A single datagram, so tshark's output is a single line and is split directly into fields
    // further down.
    pcap.Write(5005, 5005, BytesOf(written));
    pcap.Close();
    // Eleven fields, counted from 0 in the order of the -e options. The contents of the SLI and
    // transport-wide packets are not requested; for those the byte comparison above is the check,
    // and here only their format numbers appear.
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5005,rtcp",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "rtcp.psfb.fmt",
                                                            "-e",
                                                            "rtcp.rtpfb.fmt",
                                                            "-e",
                                                            "rtcp.psfb.fir.fci.ssrc",
                                                            "-e",
                                                            "rtcp.psfb.fir.fci.csn",
                                                            "-e",
                                                            "rtcp.psfb.remb.fci.number_ssrcs",
                                                            "-e",
                                                            "rtcp.psfb.remb.fci.br_exp",
                                                            "-e",
                                                            "rtcp.psfb.remb.fci.br_mantissa",
                                                            "-e",
                                                            "rtcp.psfb.remb.fci.ssrc",
                                                            "-e",
                                                            "rtcp.rtpfb.tmmbr.fci.ssrc",
                                                            "-e",
                                                            "rtcp.rtpfb.tmmbr.fci.mantissa",
                                                            "-e",
                                                            "_ws.malformed"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> fields;
    boost::algorithm::split(fields, boost::algorithm::trim_copy(result.output), boost::is_any_of("|"));
    ASSERT_EQ(fields.size(), 11u) << result.output;
    // Payload-specific and transport-layer formats are separate number spaces with separate
    // fields, so the five feedback packets are spread over two lists: FIR, SLI and REMB here,
    // TMMBR and transport-wide feedback in the next. Format 15 occurs in both with different
    // meanings.
    EXPECT_EQ(fields[0], "4,2,15");
    EXPECT_EQ(fields[1], "3,15");
    // Each FIR entry is 8 octets: an SSRC, a sequence number and three reserved octets. Two
    // entries in the right order with their own numbers, 5 and 6 in the next field, show that the
    // reader steps by the full entry.
    EXPECT_EQ(fields[2], "0x01020304,0x0a0b0c0d");
    EXPECT_EQ(fields[3], "5,6");
    // The count octet of the REMB packet, which must agree with the number of SSRCs listed in
    // field 7.
    EXPECT_EQ(fields[4], "2");
    EXPECT_EQ(fields[5], "2");
    // From 020abcde: after the count 02, the bits 000010 are the exponent 2 and the remaining 18
    // bits, 0x2bcde, are 179422.
    EXPECT_EQ(fields[6], "179422");
    EXPECT_EQ(fields[7], "0x55667788,0x01020304");
    EXPECT_EQ(fields[8], "0x55667788");
    // From 0c07d028: 6 bits of exponent, 17 of mantissa and 9 of overhead, which give 3, 1000 and
    // 40. The rate is 1000 shifted left by 3, or 8000 bit/s.
    EXPECT_EQ(fields[9], "1000");
    EXPECT_EQ(fields[10], "") << result.output;
}

// Two datagrams take different paths: the first is read from bytes and written back, the second
// comes from the builders and never passes through the reader. The expected lines therefore check
// parsing plus writing in one case and the builders' own arithmetic in the other.
TEST(RtcpTsharkTest, DissectsOurBitRateFeedbackWithoutComplaint) {
    RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    // RR, then a TMMBN (RFC 5104 section 4.2.2) for 55667788 at 1,000,000 bit/s, overhead 30, kept whole,
    // and a TVRN APP packet (bool a = true, uint16_t d = 258, one padding byte) read into its blocks.
    // The notification (format 30) is only raw FCI to tshark: 300,000 bit/s is exponent 2, mantissa 75000.
    const memory::Buffer2 tmmbn =
        MakeFragmented({FromHex("80c90001 11223344 84cd0004 11223344 00000000 55667788 0fd0901e"
                                " 80cc0005 11223344 5456524e 00016101 01030164 02010200")});
    // Filled by the reader and kept until the writing step below, where it becomes the first
    // datagram and so lines[0].
    std::shared_ptr<RtcpDecryptedCompoundMessage> read;
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(memory::Buffer2View<const uint8_t*>(tmmbn),
                                                                             0, &read));
    RtcpDecryptedCompoundMessageBuilder builder;
    // The TMMBR mantissa has 17 bits, at most 131071, so a rate is halved until it fits. 2,500,000
    // shifted right by 4 is 156250, still too large, and by 5 is 78125, so the exponent is 5.
    // 64,000 fits as it is with exponent 0. The notification names 0x55667788 as its sender,
    // unlike the rest of the compound.
    builder.WithSenderSsrc({0x11223344})
        .AddEmptyReceiverReportPacket({0x11223344})
        .AddPacket(RtcpTemporaryMaximumMediaStreamBitRateRequestPacketBuilder()
                       .SetSenderSsrc(0x11223344)
                       .AddBitRate(rtp::parsing::RtpSsrc(0x55667788), 2500000)
                       .AddBitRate(rtp::parsing::RtpSsrc(0x01020304), 64000)
                       .Build())
        .AddPacket(
            RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacketBuilder()
                .WithSenderSsrc(0x55667788)
                .WithMediaSsrc(0x11223344)
                .AddRequestContentEntry(RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationContentEntry::Create(
                    0x55667788, 300000, 30, RtcpTemporaryMaximumMediaStreamBitRateLimitationReason::NetworkLimited))
                .Build());
    // The read message is pushed before the built one; the two expected lines at the end depend on
    // this order.
    std::vector<std::vector<uint8_t>> datagrams;
    memory::Buffer2 written;
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(read, &written));
    datagrams.push_back(BytesOf(written));
    ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(builder.Build(), &written));
    datagrams.push_back(BytesOf(written));

    tavrin::test::ScratchDirectory directory("tavrin-rtcp-pcap");
    const std::string path = directory.File("rtcp.pcap");
    protocol::test::PcapWriter pcap(path);
    for (const auto& datagram : datagrams) {
        pcap.Write(5005, 5005, datagram);
    }
    pcap.Close();
    // Thirteen fields. rtcp.fci is requested because tshark has no layout for format 30 and can
    // only show its control information as raw octets; the TMMBR and TMMBN entries appear in the
    // tmmbr fields instead.
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==5005,rtcp",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "rtcp.pt",
                                                            "-e",
                                                            "rtcp.rtpfb.fmt",
                                                            "-e",
                                                            "rtcp.length",
                                                            "-e",
                                                            "rtcp.mediassrc",
                                                            "-e",
                                                            "rtcp.rtpfb.tmmbr.fci.ssrc",
                                                            "-e",
                                                            "rtcp.rtpfb.tmmbr.fci.exp",
                                                            "-e",
                                                            "rtcp.rtpfb.tmmbr.fci.mantissa",
                                                            "-e",
                                                            "rtcp.rtpfb.tmmbr.fci.measuredoverhead",
                                                            "-e",
                                                            "rtcp.fci",
                                                            "-e",
                                                            "_ws.malformed",
                                                            "-e",
                                                            "_ws.expert.severity",
                                                            "-e",
                                                            "rtcp.app.name",
                                                            "-e",
                                                            "rtcp.app.data"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    // One line for each datagram, checked before either is indexed.
    ASSERT_EQ(lines.size(), 2u) << result.output;
    // The word 0fd0901e holds exponent 3, mantissa 125000 and overhead 30, and 125000 shifted left
    // by 3 is 1,000,000. The APP data ends in 00 because the padding octet is counted in the
    // packet's length and tshark shows it as data.
    EXPECT_EQ(lines[0], "201,205,204|4|1,4,5|0x00000000|0x55667788|3|125000|30||||TVRN|000161010103016402010200")
        << result.output;
    // The two TMMBR entries give the paired values. The test passes no overhead to AddBitRate and
    // expects 30 for each. The notification appears only as raw octets: the SSRC 55667788, then
    // 0a49f01e with exponent 2, mantissa 75000 and overhead 30, then one more word, 40000000, for
    // an entry created as NetworkLimited. The first media SSRC is zero because a TMMBR names its
    // targets in the entries.
    EXPECT_EQ(lines[1],
              "201,205,205|3,30|1,6,5|0x00000000,0x11223344|0x55667788,0x01020304|5,0|78125,64000|30,30|"
              "556677880a49f01e40000000||||")
        << result.output;
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
