// aiortc as an independent RTCP implementation: compounds built from its own packet classes are read
// by our reader to the same fields (and written back byte for byte), and compounds our writer builds
// with the same values are parsed by aiortc's RtcpPacket.parse to them (a TVRN packet among them, which
// aiortc has no class for and steps over). Both sides print their packets in one form
// (RtcpPacketDescription.h and the script below), so one table of lines serves both ways.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/HostCapability.h"
#include "Protocol/Rtcp/Parsing/RtcpDecryptedCompoundMessageBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacketBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacketBuilder.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"
#include "RtcpPacketDescription.h"

#include <gtest/gtest.h>
#include <boost/algorithm/string.hpp>

#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace test {
namespace {

using namespace parsing;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::ToHex;

// "write": prints "name hex" for each compound it builds. "read": parses each "name hex" line of its
// input and prints "name|line" for each packet and report block, as Describe does.
constexpr char kAiortc[] = R"PY(
import sys
from struct import pack, unpack_from
from aiortc.rtp import (RtcpPacket, RtcpSrPacket, RtcpRrPacket, RtcpSenderInfo, RtcpReceiverInfo,
    RtcpSdesPacket, RtcpSourceInfo, RtcpByePacket, RtcpRtpfbPacket, RtcpPsfbPacket, pack_remb_fci,
    unpack_remb_fci)

A, B, C = 0x11223344, 0x55667788, 0x01020304

def block(ssrc, lost):
    return RtcpReceiverInfo(ssrc=ssrc, fraction_lost=64, packets_lost=lost, highest_sequence=0x00010203,
                            jitter=17, lsr=0x09f36432, dlsr=0x00024a79)

COMPOUNDS = {
    "sr+sdes": [
        RtcpSrPacket(ssrc=A, sender_info=RtcpSenderInfo(ntp_timestamp=0xe020a2a952a53fc0, rtp_timestamp=90000,
                                                        packet_count=70, octet_count=4637),
                     reports=[block(B, -3)]),
        RtcpSdesPacket(chunks=[RtcpSourceInfo(ssrc=A, items=[(1, b"aiortc@local"), (6, b"aiortc")]),
                               RtcpSourceInfo(ssrc=B, items=[(1, b"{b}")])])],
    "rr+nack": [
        RtcpRrPacket(ssrc=A, reports=[block(B, 0x7fffff), block(C, -0x800000)]),
        RtcpRtpfbPacket(fmt=1, ssrc=A, media_ssrc=B, lost=[100, 102, 116, 117, 300, 65535])],
    "rr+pli+fir+remb+bye": [
        RtcpRrPacket(ssrc=A),
        RtcpPsfbPacket(fmt=1, ssrc=A, media_ssrc=B),
        RtcpPsfbPacket(fmt=4, ssrc=A, media_ssrc=0, fci=pack("!LB3x", B, 7) + pack("!LB3x", C, 255)),
        RtcpPsfbPacket(fmt=15, ssrc=A, media_ssrc=0, fci=pack_remb_fci(2500000, [B, C])),
        RtcpByePacket(sources=[A, B])],
    # Items of 23 octets: aiortc's second chunk starts off the 32-bit boundary.
    "sdes-unaligned": [
        RtcpRrPacket(ssrc=A),
        RtcpSdesPacket(chunks=[RtcpSourceInfo(ssrc=A, items=[(1, b"aiortc@tavrin"), (6, b"aiortc")]),
                               RtcpSourceInfo(ssrc=B, items=[(1, b"{b}")])])],
}

def rb(r):
    return "RB %08x fraction=%d lost=%d highest=%d jitter=%d lsr=%08x dlsr=%08x" % (
        r.ssrc, r.fraction_lost, r.packets_lost, r.highest_sequence, r.jitter, r.lsr, r.dlsr)

def describe(p):
    if isinstance(p, RtcpSrPacket):
        i = p.sender_info
        return ["SR %08x ntp=%016x rtp=%d packets=%d octets=%d" % (
            p.ssrc, i.ntp_timestamp, i.rtp_timestamp, i.packet_count, i.octet_count)] + [rb(r) for r in p.reports]
    if isinstance(p, RtcpRrPacket):
        return ["RR %08x" % p.ssrc] + [rb(r) for r in p.reports]
    if isinstance(p, RtcpSdesPacket):
        return ["SDES %08x" % c.ssrc + "".join(" %d=%s" % (t, v.decode()) for t, v in c.items) for c in p.chunks]
    if isinstance(p, RtcpByePacket):
        return ["BYE " + ",".join("%08x" % s for s in p.sources)]
    if isinstance(p, RtcpRtpfbPacket) and p.fmt == 1:
        return ["NACK %08x>%08x lost=%s" % (p.ssrc, p.media_ssrc, ",".join(str(n & 0xffff) for n in p.lost))]
    if isinstance(p, RtcpPsfbPacket) and p.fmt == 1:
        return ["PLI %08x>%08x" % (p.ssrc, p.media_ssrc)]
    if isinstance(p, RtcpPsfbPacket) and p.fmt == 4:
        entries = [unpack_from("!LB", p.fci, at) for at in range(0, len(p.fci), 8)]
        return ["FIR %08x>%08x " % (p.ssrc, p.media_ssrc) + ",".join("%08x/%d" % e for e in entries)]
    if isinstance(p, RtcpPsfbPacket) and p.fmt == 15:
        bitrate, ssrcs = unpack_remb_fci(p.fci)
        return ["REMB %08x>%08x bitrate=%d ssrcs=%s" % (p.ssrc, p.media_ssrc, bitrate,
                                                         ",".join("%08x" % s for s in ssrcs))]
    return ["OTHER %r" % (p,)]

if sys.argv[1] == "write":
    for name, packets in COMPOUNDS.items():
        print(name, b"".join(bytes(p) for p in packets).hex())
else:
    for line in sys.stdin:
        name, data = line.split()
        for p in RtcpPacket.parse(bytes.fromhex(data)):
            for text in describe(p):
                print("%s|%s" % (name, text))
)PY";

// The tail shared by all report block lines, with only the lost count left open as %d. The other
// values are those of block() in the script and of Block() below, and 66051 is 0x00010203 in
// decimal, so the three places have to change together. It stands before kCompounds because that
// table uses it during static initialization, which runs in order of definition within a file.
const std::string kBlock = " fraction=64 lost=%d highest=66051 jitter=17 lsr=09f36432 dlsr=00024a79";

// What each compound holds, packet by packet. aiortc ends a chunk's items with two null octets and pads
// only the packet's end, and reads the null item as two octets: the first chunk's items take 2 octets
// modulo 4 here, the one length where both match the 32-bit chunk boundary. With any other length its
// next chunk is misaligned ("sdes-unaligned"), which we refuse.
const std::map<std::string, std::vector<std::string>> kCompounds = {
    {"sr+sdes",
     {"SR 11223344 ntp=e020a2a952a53fc0 rtp=90000 packets=70 octets=4637", Format(("RB 55667788" + kBlock).c_str(), -3),
      "SDES 11223344 1=aiortc@local 6=aiortc", "SDES 55667788 1={b}"}},
    {"rr+nack",
     {"RR 11223344", Format(("RB 55667788" + kBlock).c_str(), 0x7fffff),
      Format(("RB 01020304" + kBlock).c_str(), -0x800000), "NACK 11223344>55667788 lost=100,102,116,117,300,65535"}},
    {"rr+pli+fir+remb+bye",
     {"RR 11223344", "PLI 11223344>55667788", "FIR 11223344>00000000 55667788/7,01020304/255",
      "REMB 11223344>00000000 bitrate=2500000 ssrcs=55667788,01020304", "BYE 11223344,55667788"}},
};

// The counterpart of the script's block(): same arguments, same constants. The lost count is a
// signed 24-bit field, and the callers pass its two limits, 0x7fffff and -0x800000, as well as -3,
// so a wrong sign extension or a truncation on either side changes the printed number.
std::shared_ptr<RtcpReportPacketReportBlock> Block(uint32_t ssrc, int32_t lost) {
    auto block = std::make_shared<RtcpReportPacketReportBlock>();
    block->mediaSsrc = ssrc;
    block->fractionLost = 64;
    block->cumulativeNumberOfPacketsLost = lost;
    block->extendedHighestSequenceNumberReceived = 0x00010203;
    block->interarrivalJitter = 17;
    block->lastSr = 0x09f36432;
    block->delaySinceLastSr = 0x00024a79;
    return block;
}

// Makes an item from a type and raw text, whatever the type, so CNAME and TOOL share one path. The
// length octet is computed from the text here; the cast to 8 bits limits the text to 255 octets.
std::shared_ptr<IRtcpSourceDescriptionItem> Item(RtcpSourceDescriptionMessageType type, const std::string& text) {
    return std::make_shared<RtcpUnknownSourceDescriptionItem>(
        RtcpSourceDescriptionItemHeader{type, static_cast<uint8_t>(text.size())},
        MakeFragmented({std::vector<uint8_t>(text.begin(), text.end())}));
}

// Fills in by hand what the packets without a builder need. The first octet is the version in the
// top two bits, a zero padding bit and the format in the low five, so format 4 gives 0x84, and a
// format has to stay below 32. The length is taken as given: the caller must count the packet's
// 32-bit words, less one, to match the content it adds.
RtcpPayloadSpecificFeedbackPacketHeader FeedbackHeader(uint8_t format, uint16_t length, uint32_t mediaSsrc) {
    RtcpPayloadSpecificFeedbackPacketHeader header;
    header.header.firstByte = static_cast<uint8_t>(RtcpHeader::kVersion << 6 | format);
    header.header.payloadType = RtcpPayloadType::kPayloadSpecificFeedback;
    header.header.length = length;
    header.senderSsrc = {0x11223344};
    header.mediaSsrc = mediaSsrc;
    return header;
}

// The same compounds as the script's, from our builders.
std::map<std::string, std::shared_ptr<RtcpDecryptedCompoundMessage>> OurCompounds() {
    // The same four numbers as in the script's RtcpSenderInfo, because both sides are compared
    // with the one SR line in kCompounds.
    SenderInfo info;
    info.ntpTimestamp = 0xe020a2a952a53fc0u;
    info.rtpTimestamp = 90000;
    info.sendersPacketCount = 70;
    info.sendersOctetCount = 4637;
    const RtcpSenderSsrc a{0x11223344};
    std::map<std::string, std::shared_ptr<RtcpDecryptedCompoundMessage>> compounds;
    // The first chunk's items take 2 + 12 octets for "aiortc@local" and 2 + 6 for "aiortc", 22 in
    // all. Two null octets bring that to 24, a multiple of 4, so aiortc and our side agree on
    // where the second chunk begins. Its item takes 5 octets and is padded to 8 by either rule. A
    // longer or shorter text in the first chunk would break this agreement.
    compounds["sr+sdes"] =
        RtcpDecryptedCompoundMessageBuilder()
            .WithSenderSsrc(a)
            .AddPacket(RtcpSenderReportPacketBuilder()
                           .WithSenderSsrc(a)
                           .WithSenderInfo(info)
                           .AddReportBlock(Block(0x55667788, -3))
                           .Build())
            .AddPacket(std::make_shared<RtcpSourceDescriptionPacket>(RtcpSourceDescriptionPacketContent(
                {std::make_shared<RtcpSourceDescriptionChunk>(
                     rtp::parsing::RtpSsrc(0x11223344),
                     std::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>{
                         Item(RtcpSourceDescriptionMessageType::kCname, "aiortc@local"),
                         Item(RtcpSourceDescriptionMessageType::kTool, "aiortc")}),
                 std::make_shared<RtcpSourceDescriptionChunk>(
                     rtp::parsing::RtpSsrc(0x55667788), std::vector<std::shared_ptr<IRtcpSourceDescriptionItem>>{Item(
                                                            RtcpSourceDescriptionMessageType::kCname, "{b}")})})))
            .Build();
    // The numbers sit at the edges of the NACK mask, which covers the 16 numbers after an entry's
    // identifier. 102 and 116 fall into the entry for 100 as bits 1 and 15. 117 is one too far and
    // starts an entry of its own, as do 300 and 65535, the largest 16-bit value.
    RtcpGenericNackPacketBuilder nack;
    nack.WithSenderSsrc(a).WithMediaSsrc(0x55667788);
    for (const uint64_t number : {100, 102, 116, 117, 300, 65535}) {
        nack.AddPacketIdentifier(number);
    }
    compounds["rr+nack"] = RtcpDecryptedCompoundMessageBuilder()
                               .WithSenderSsrc(a)
                               .AddPacket(RtcpReceiverReportPacketBuilder()
                                              .WithSenderSsrc(a)
                                              .AddReportBlock(Block(0x55667788, 0x7fffff))
                                              .AddReportBlock(Block(0x01020304, -0x800000))
                                              .Build())
                               .AddPacket(nack.Build())
                               .Build();
    // A TVRN application packet (bool a = true, uint16_t d = 258), which aiortc has no class for and
    // steps over by its length, so the packets around it still parse.
    const memory::Buffer2 tavrin =
        MakeFragmented({FromHex("80c90001 11223344 80cc0005 11223344 5456524e 00016101 01030164 02010200")});
    // Receives the two-packet compound above, of which only the second packet is used further
    // down.
    std::shared_ptr<RtcpDecryptedCompoundMessage> application;
    // The packet is obtained by reading bytes, so no builder for application packets is needed.
    // The receiver report in front makes the input a valid compound.
    if (!RtcpMessageReaderFactory(std::make_shared<memory::BufferFactory>())
             .GetDecryptedCompoundMessageReader()
             ->TryBuildMessage(memory::Buffer2View<const uint8_t*>(tavrin), 0, &application)) {
        // An ASSERT cannot be used in a function that returns a value, so a failed read leaves by
        // an exception, which ends the test as a failure.
        throw std::runtime_error("the TVRN packet does not read");
    }
    // 2,500,000 bit/s: mantissa 156250, exponent 4.
    compounds["rr+pli+fir+remb+bye"] =
        RtcpDecryptedCompoundMessageBuilder()
            .WithSenderSsrc(a)
            .AddEmptyReceiverReportPacket(a)
            .AddPacket(RtcpPictureLossIndicationPacketBuilder().WithSenderSsrc(a).WithMediaSsrc(0x55667788).Build())
            .AddPacket(std::make_shared<RtcpFullIntraRequestPacket>(
                FeedbackHeader(RtcpFullIntraRequestPacket::kFeedbackMessageType, 6, 0),
                std::vector<RtcpFullIntraRequestEntry>{{0x55667788, 7, 0}, {0x01020304, 255, 0}}))
            .AddPacket(std::make_shared<RtcpApplicationLayerFeedbackPacket>(
                FeedbackHeader(static_cast<uint8_t>(RtcpPayloadSpecificFeedbackMessageType::kApplicationLayerFeedback),
                               6, 0),
                std::make_shared<const RtcpReceiverEstimatedMaximumBitRate>(
                    RtcpReceiverEstimatedMaximumBitRate::kUniqueIdentifier, 2u << 24 | 4u << 18 | 156250u,
                    std::vector<rtp::parsing::RtpSsrc>{rtp::parsing::RtpSsrc(0x55667788),
                                                       rtp::parsing::RtpSsrc(0x01020304)})))
            .AddPacket(application->GetPackets().at(1))
            .AddPacket(RtcpGoodbyePacketBuilder()
                           .WithSsrcs({rtp::parsing::RtpSsrc(0x11223344), rtp::parsing::RtpSsrc(0x55667788)})
                           .WithReason("done")
                           .Build())
            .Build();
    return compounds;
}

class RtcpAiortcTest : public ::testing::Test {
protected:
    // Runs before each test and tries the import the script depends on. A host without the Python
    // package is thus reported as lacking a capability, with the interpreter's own message, before
    // a test body could fail on the script.
    void SetUp() override {
        const auto probe = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", "import aiortc.rtp"});
        if (probe.exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("python3-aiortc is not installed: " + probe.errors);
        }
    }

    // Const and shared by both directions: one test uses its reader and writer, the other its
    // writer, and neither changes it.
    const RtcpMessageReaderFactory factory{std::make_shared<memory::BufferFactory>()};
};

TEST_F(RtcpAiortcTest, ReadsWhatAiortcWritesToTheSameFields) {
    // With -c the script text takes the place of a file, so the word after it arrives as
    // sys.argv[1] and selects the mode.
    const auto result = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", kAiortc, "write"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::istringstream lines(result.output);
    std::string name;
    std::string hex;
    // Counts the lines handled, because a loop over empty or cut-off output would otherwise pass
    // without having checked anything.
    size_t compounds = 0;
    // Extraction by white space is enough, as neither the names nor the hex contain any; each pair
    // is one compound.
    while (lines >> name >> hex) {
        SCOPED_TRACE(name);
        ++compounds;
        const auto bytes = FromHex(hex);
        const memory::Buffer2 buffer = MakeFragmented({bytes});
        std::shared_ptr<RtcpDecryptedCompoundMessage> message;
        // Here the first chunk's items take 15 + 8 = 23 octets, and with two nulls 25, so the
        // following chunk starts off the 32-bit boundary. Our reader has to refuse the compound.
        // The guard for debug assertions lives only in this branch, so the other compounds are
        // read without it.
        if (name == "sdes-unaligned") {
            tavrin::test::ExpectedDebugAssertions assertions;
            EXPECT_FALSE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
                memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
            continue;
        }
        const auto expected = kCompounds.find(name);
        // A name that the script knows but the table does not is a failure, so the two lists
        // cannot drift apart unnoticed.
        ASSERT_NE(expected, kCompounds.end());
        ASSERT_TRUE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
            memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
        // Compares the full list of lines in packet order, with each report block on its own line
        // after its report. A missing, extra or reordered packet fails just as a wrong value does.
        EXPECT_EQ(Describe(*message), expected->second);
        memory::Buffer2 written;
        ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
        // Compared as text with the script's output, so ToHex has to give lower-case digits
        // without separators, as Python's hex() does. Equality also shows that our writer chooses
        // the same padding, mask and exponent as aiortc for these values.
        EXPECT_EQ(ToHex(BytesOf(written)), hex);
    }
    // The extra one is "sdes-unaligned", which the script writes but kCompounds leaves out because
    // there is nothing to describe after a refusal.
    EXPECT_EQ(compounds, kCompounds.size() + 1) << result.output;
}

// The opposite direction: our compounds are written first, then all go to a single run of the
// script, whose output is sorted back by name.
TEST_F(RtcpAiortcTest, AiortcParsesWhatWeWriteToTheSameValues) {
    std::string input;
    for (const auto& [name, message] : OurCompounds()) {
        memory::Buffer2 written;
        ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written)) << name;
        // The form the script's line.split() unpacks: exactly two words on each line, so a name
        // must not contain a space.
        input += name + " " + ToHex(BytesOf(written)) + "\n";
    }
    // The second argument is what the script reads from its standard input in this mode.
    const auto result = tavrin::test::ExternalProcess::Run({"/usr/bin/python3", "-c", kAiortc, "read"}, input);
    ASSERT_EQ(result.exitCode, 0) << result.errors << input;
    std::map<std::string, std::vector<std::string>> parsed;
    std::vector<std::string> lines;
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    for (const auto& line : lines) {
        const auto bar = line.find('|');
        // Also catches empty output, which splits into one empty string without a bar.
        ASSERT_NE(bar, std::string::npos) << result.output;
        // Cut at the first bar only. Lines are appended as they come, so each compound keeps its
        // packets in the order aiortc parsed them.
        parsed[line.substr(0, bar)].push_back(line.substr(bar + 1));
    }
    // Comparing whole maps also catches a compound that printed nothing or one with a line too
    // many, such as the script's "OTHER" for a packet it does not describe. The TVRN packet has no
    // line in kCompounds: aiortc passes over it, and the BYE line after it shows that parsing went
    // on at the right place.
    EXPECT_EQ(parsed, kCompounds) << input;
}

}  // namespace
}  // namespace test
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
