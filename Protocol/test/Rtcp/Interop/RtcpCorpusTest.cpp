// Every RTCP packet of the interoperability corpus (aiortc's and pion's test data, compound packets
// included) as one table: each read as plain RTCP and written back byte for byte, or refused when
// its framing is malformed.
#include "Common/System/InputDropCounter.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "Protocol/Rtcp/Parsing/RtcpApplicationLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGoodbyePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverEstimatedMaximumBitRate.h"
#include "Protocol/Rtcp/Parsing/RtcpReceiverReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSenderReportPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownApplicationDefinedPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownSourceDescriptionItem.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackPacket.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;

// Packets per file; 0: refused.
// clang-format off
const std::map<std::string, size_t> kExpected = {
    {"aiortc_rtcp_bye.bin", 1},
    {"aiortc_rtcp_bye_invalid.bin", 0},               // 17 sources in a length of 1
    {"aiortc_rtcp_bye_no_sources.bin", 0},            // a 4-byte BYE: no sender SSRC to read
    {"aiortc_rtcp_bye_padding.bin", 1},               // padding flag: kept whole
    {"aiortc_rtcp_psfb_invalid.bin", 0},          // a PLI of length 1: no media SSRC
    {"aiortc_rtcp_psfb_pli.bin", 1},
    {"aiortc_rtcp_rr.bin", 1},
    {"aiortc_rtcp_rr_invalid.bin", 0},            // a count of 1 with no room for the block
    {"aiortc_rtcp_rtpfb.bin", 1},
    {"aiortc_rtcp_rtpfb_invalid.bin", 0},         // a NACK of length 1: no media SSRC
    {"aiortc_rtcp_sdes.bin", 1},
    {"aiortc_rtcp_sdes_item_truncated.bin", 0},       // an item of 148 octets in a packet of 32
    {"aiortc_rtcp_sdes_source_truncated.bin", 0},     // a length of 112 words with 10 bytes left
    {"aiortc_rtcp_sr.bin", 1},
    {"aiortc_rtcp_sr_invalid.bin", 0},            // a length of 1: no room for the sender info
    {"pion_app_with_padding.bin", 1},
    {"pion_compound_rr_sdes_bye_pli_rrr_app.bin", 6},
    {"pion_compound_sr_sdes.bin", 2},
    {"pion_fir.bin", 1},
    {"pion_fir_two_entries.bin", 1},
    {"pion_nack.bin", 1},
    {"pion_remb_chrome.bin", 1},
    {"pion_rfc8888_ccfb.bin", 1},
    {"pion_sli.bin", 1},
    {"pion_transport_cc_example1.bin", 1},
    {"pion_transport_cc_example2.bin", 1},
    {"pion_transport_cc_example3.bin", 1},
    {"pion_transport_cc_example5.bin", 1},
    {"pion_transport_cc_example6.bin", 1},
    {"pion_xr_all_blocks.bin", 1},
};
// clang-format on

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    // Binary mode matters: where the platform translates line ends, text mode would alter a 0d 0a
    // pair and the later comparison would no longer be against the real packet. A file that cannot
    // be opened gives an empty vector rather than an exception.
    std::ifstream stream(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// The folder and kExpected are checked against each other in both directions. Each file is then
// read once per cut position, so a file of 28 bytes is read 29 times, and the verdict, the packet
// count and the rewritten bytes have to be the same wherever the fragment border falls.
TEST(RtcpCorpusTest, ReadsEveryCompoundOrRefusesTheMalformedOnes) {
    const auto folder = tavrin::test::InteropCorpus("rtcp");
    RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto found = kExpected.find(name);
        // A new corpus file needs a row in kExpected before this passes. The assertion stops the
        // test here because found is dereferenced below.
        ASSERT_NE(found, kExpected.end()) << "a corpus file this table does not know";
        const auto bytes = ReadFile(entry.path());
        ++files;
        // Both ends are included: cut 0 and cut bytes.size() put all bytes on one side of the
        // border, and the cuts between them split headers, length fields and SSRCs across two
        // fragments.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            // The counter is shared by all reads and grows with each refused cut, so its value is
            // taken afresh for each read and only the difference is compared.
            const uint64_t refusedBefore = system::InputDropCounter::CountOf("rtcp-malformed-compound");
            const memory::Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
            std::shared_ptr<RtcpDecryptedCompoundMessage> message;
            const bool taken = factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
                memory::Buffer2View<const uint8_t*>(buffer), 0, &message);
            // A row of 0 stands for refusal, so one comparison covers good and malformed files
            // alike. It has to be an assertion: after a wrong refusal the code below would use a
            // message that was not built.
            ASSERT_EQ(taken, found->second != 0);
            if (!taken) {
                // One refused compound adds exactly one to the counter, however many of its
                // packets were read before the bad one and wherever the cut lies.
                EXPECT_EQ(system::InputDropCounter::CountOf("rtcp-malformed-compound"), refusedBefore + 1);
                continue;
            }
            EXPECT_EQ(message->GetPackets().size(), found->second);
            // The packet count alone would not show bytes left over behind the last packet; the
            // total length ties the message to the whole file.
            EXPECT_EQ(message->GetTotalLength(), bytes.size());
            memory::Buffer2 written;
            ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
            // Comparing hex text rather than vectors makes a mismatch readable in the failure
            // output.
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        }
    }
    // The loop rejects files without a row, and this rejects rows without a file. File names in
    // one folder are unique, so equal counts mean that the two sets are the same.
    EXPECT_EQ(files, kExpected.size());
}

// Reads a well-formed corpus file as a single fragment for the tests that look at fields. The
// local buffer is gone when the callers look at the message, so the message has to keep the bytes
// it refers to alive by itself.
std::shared_ptr<RtcpDecryptedCompoundMessage> ReadCorpusFile(const std::string& name) {
    // One factory, made at the first call, serves all later calls.
    static const RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    const memory::Buffer2 buffer = MakeFragmented({ReadFile(tavrin::test::InteropCorpus("rtcp") / name)});
    std::shared_ptr<RtcpDecryptedCompoundMessage> message;
    // A fatal gtest assertion cannot be used in a function that returns a value, so a refusal is
    // recorded here and the function still returns.
    EXPECT_TRUE(factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
        memory::Buffer2View<const uint8_t*>(buffer), 0, &message));
    return message;
}

// Gives the packet at an index as the class the caller names. An index past the end throws from
// at(), and a packet of another class throws below, so a wrong class ends the test with a message
// instead of a null dereference. The reference points into the message, so callers keep the
// message in a variable of its own for as long as they use the packet.
template <typename Packet>
const Packet& PacketAt(const std::shared_ptr<RtcpDecryptedCompoundMessage>& message, size_t index) {
    const auto* packet = dynamic_cast<const Packet*>(message->GetPackets().at(index).get());
    if (packet == nullptr) {
        throw std::runtime_error("packet of another class");
    }
    return *packet;
}

// Returns the text of a chunk's CNAME when that is the chunk's single item. Any other content
// gives "?", which matches none of the expected names and so fails the caller's comparison. A
// chunk index past the end throws.
std::string CnameOf(const RtcpSourceDescriptionPacket& packet, size_t chunk) {
    const auto& items = packet.GetSourceDescriptionChunks().at(chunk)->GetSourceDescriptionItems();
    if (items.size() != 1 || items[0]->GetSourceDescriptionMessageType() != RtcpSourceDescriptionMessageType::kCname) {
        return "?";
    }
    // The item is told apart by its type field, while its class is the general one that holds raw
    // content. The cast is to a reference, so an item of another class throws std::bad_cast
    // instead of giving null.
    const auto bytes = BytesOf(dynamic_cast<const RtcpUnknownSourceDescriptionItem&>(*items[0]).GetContent());
    return std::string(bytes.begin(), bytes.end());
}

// Checks that each field ends up in the right place, which the byte-for-byte test cannot show: two
// fields swapped both in reading and in writing would still give back the same bytes.
TEST(RtcpCorpusTest, ReadsSourceDescriptionsGoodbyesAndApplicationPacketsToTheirFields) {
    const auto sdesMessage = ReadCorpusFile("aiortc_rtcp_sdes.bin");
    const auto& sdes = PacketAt<RtcpSourceDescriptionPacket>(sdesMessage, 0);
    ASSERT_EQ(sdes.GetSourceDescriptionChunks().size(), 1u);
    // A source description has no sender or media SSRC in its header; the SSRC reported here is
    // that of its chunk.
    EXPECT_EQ(sdes.GetMediaSsrcs().at(0), 0x6d2453eau);
    EXPECT_EQ(CnameOf(sdes, 0), "{63f459ea-41fe-4474-9d33-9707c9ee79d1}");

    const auto byeMessage = ReadCorpusFile("aiortc_rtcp_bye.bin");
    const auto& bye = PacketAt<RtcpGoodbyePacket>(byeMessage, 0);
    ASSERT_EQ(bye.GetMediaSsrcs().size(), 1u);
    EXPECT_EQ(bye.GetMediaSsrcs()[0], 0xae528b43u);
    // The reason is optional in a goodbye; without one it reads as empty.
    EXPECT_TRUE(bye.GetReason().empty());

    const auto srSdes = ReadCorpusFile("pion_compound_sr_sdes.bin");
    // Index 1, because the sender report comes first in this compound.
    const auto& pionSdes = PacketAt<RtcpSourceDescriptionPacket>(srSdes, 1);
    EXPECT_EQ(pionSdes.GetMediaSsrcs().at(0), 0x2b7ec0c5u);
    EXPECT_EQ(CnameOf(pionSdes, 0), "LcIfzXonDordSeW6");

    const auto compound = ReadCorpusFile("pion_compound_rr_sdes_bye_pli_rrr_app.bin");
    EXPECT_EQ(CnameOf(PacketAt<RtcpSourceDescriptionPacket>(compound, 1), 0), "{9c00eb92-1afb-9d49-a47d-91f64eee69f5}");
    const auto& pionBye = PacketAt<RtcpGoodbyePacket>(compound, 2);
    ASSERT_EQ(pionBye.GetMediaSsrcs().size(), 1u);
    EXPECT_EQ(pionBye.GetMediaSsrcs()[0], 0x902f9e2eu);

    // Index 5 is the last of the six packets, so reaching it with the right fields also shows that
    // the lengths of the five before it were followed correctly.
    const auto& app = PacketAt<RtcpUnknownApplicationDefinedPacket>(compound, 5);
    // The name is four characters with no terminating zero, so the length has to be given;
    // building the string from the pointer alone would read on past the name.
    EXPECT_EQ(std::string(app.GetName().data(), 4), "NAME");
    EXPECT_EQ(app.GetApplicationDefinedPacketHeader().senderSsrc.ssrcIdentifier, 0x4baae1abu);
    EXPECT_EQ(ToHex(BytesOf(app.GetApplicationDependentData())), "41424344");

    // The padding flag keeps the goodbye whole.
    const auto padded = ReadCorpusFile("aiortc_rtcp_bye_padding.bin");
    // PacketAt throws for any other class, so the absence of an exception is itself the check. A
    // packet read as RtcpGoodbyePacket would fail here.
    EXPECT_NO_THROW(PacketAt<RtcpUnknownPacket>(padded, 0));
}

TEST(RtcpCorpusTest, ReadsSenderAndReceiverReportsToTheirFields) {
    const auto srMessage = ReadCorpusFile("aiortc_rtcp_sr.bin");
    const auto& sr = PacketAt<RtcpSenderReportPacket>(srMessage, 0);
    EXPECT_EQ(sr.GetSenderSsrc().ssrcIdentifier, 0x6d2453eau);
    // The NTP timestamp is compared as one 64-bit number: 0xde46475b, the seconds, is the upper
    // half and 0x151a005c, the fraction, the lower half. Halves read in the wrong order would show
    // here.
    EXPECT_EQ(sr.GetSenderInfo().ntpTimestamp, 0xde46475b151a005cu);
    EXPECT_EQ(sr.GetSenderInfo().rtpTimestamp, 0x66a8dd3eu);
    EXPECT_EQ(sr.GetSenderInfo().sendersPacketCount, 269u);
    EXPECT_EQ(sr.GetSenderInfo().sendersOctetCount, 13557u);
    // An assertion, since the lines below index the first block.
    ASSERT_EQ(sr.GetReportBlocks().size(), 1u);
    EXPECT_EQ(sr.GetReportBlocks()[0]->mediaSsrc, 0x8ef891edu);
    // The upper 16 bits count wraps of the sequence number and the lower 16 hold the number
    // itself, so 246 means sequence number 246 with no wrap yet.
    EXPECT_EQ(sr.GetReportBlocks()[0]->extendedHighestSequenceNumberReceived, 246u);
    EXPECT_EQ(sr.GetReportBlocks()[0]->interarrivalJitter, 127u);

    const auto rrMessage = ReadCorpusFile("aiortc_rtcp_rr.bin");
    const auto& rr = PacketAt<RtcpReceiverReportPacket>(rrMessage, 0);
    EXPECT_EQ(rr.GetSenderSsrc().ssrcIdentifier, 0x30b68407u);
    ASSERT_EQ(rr.GetReportBlocks().size(), 1u);
    EXPECT_EQ(rr.GetReportBlocks()[0]->mediaSsrc, 0x479437afu);
    // Compared with a signed 0, unlike the fields around it: the cumulative loss can be negative
    // when duplicates arrive.
    EXPECT_EQ(rr.GetReportBlocks()[0]->cumulativeNumberOfPacketsLost, 0);
    EXPECT_EQ(rr.GetReportBlocks()[0]->extendedHighestSequenceNumberReceived, 630u);
    EXPECT_EQ(rr.GetReportBlocks()[0]->interarrivalJitter, 1906u);

    const auto pion = ReadCorpusFile("pion_compound_sr_sdes.bin");
    const auto& pionSr = PacketAt<RtcpSenderReportPacket>(pion, 0);
    EXPECT_EQ(pionSr.GetSenderSsrc().ssrcIdentifier, 0x2b7ec0c5u);
    EXPECT_EQ(pionSr.GetSenderInfo().ntpTimestamp, 0xe020a2a952a53fc0u);
    EXPECT_EQ(pionSr.GetSenderInfo().sendersPacketCount, 70u);
    EXPECT_EQ(pionSr.GetSenderInfo().sendersOctetCount, 4637u);
    // A sender report may carry no report blocks; the list is then empty and the sender info is
    // still read.
    EXPECT_TRUE(pionSr.GetReportBlocks().empty());

    const auto compound = ReadCorpusFile("pion_compound_rr_sdes_bye_pli_rrr_app.bin");
    const auto& compoundRr = PacketAt<RtcpReceiverReportPacket>(compound, 0);
    ASSERT_EQ(compoundRr.GetReportBlocks().size(), 1u);
    EXPECT_EQ(compoundRr.GetReportBlocks()[0]->mediaSsrc, 0xbc5e9a40u);
    EXPECT_EQ(compoundRr.GetReportBlocks()[0]->extendedHighestSequenceNumberReceived, 0x46e1u);
    EXPECT_EQ(compoundRr.GetReportBlocks()[0]->lastSr, 0x09f36432u);
    // The delay counts units of 1/65536 second: 0x00024a79 is 150137, about 2.29 seconds.
    EXPECT_EQ(compoundRr.GetReportBlocks()[0]->delaySinceLastSr, 0x00024a79u);
    // RRR (RTPFB format 5) has no class of its own and is kept as read.
    const auto& rrr = PacketAt<RtcpUnknownTransportLayerFeedbackPacket>(compound, 4);
    EXPECT_EQ(rrr.GetFeedbackControlInformation()->GetFeedbackMessageType(), 5u);
}

// An entry is a first lost sequence number followed by a 16-bit mask for the sixteen numbers after
// it. Bit 0 of the mask stands for the next number, so the sequence number that a set bit names is
// first + bit + 1.
TEST(RtcpCorpusTest, ReadsGenericNacksToTheirEntries) {
    const auto pionMessage = ReadCorpusFile("pion_nack.bin");
    const auto& pion = PacketAt<RtcpGenericNackPacket>(pionMessage, 0);
    EXPECT_EQ(pion.GetTransportLayerFeedbackPacketHeader().senderSsrc.ssrcIdentifier, 0x902f9e2eu);
    EXPECT_EQ(pion.GetTransportLayerFeedbackPacketHeader().mediaSsrc, 0x902f9e2eu);
    const auto& entries = pion.GetFeedbackControlInformationAsNack()->GetContentEntries();
    ASSERT_EQ(entries.size(), 1u);
    // Mask 0x5555 has the even bits set, which adds eight packets: 0xaaaa + 1, + 3 and so on up to
    // + 15. The parentheses are needed because the macro would otherwise take the comma between
    // the braces as one between its arguments.
    EXPECT_EQ(entries[0], (RtcpGenericNackContentEntry{0xaaaa, 0x5555}));

    const auto aiortcMessage = ReadCorpusFile("aiortc_rtcp_rtpfb.bin");
    const auto& aiortc = PacketAt<RtcpGenericNackPacket>(aiortcMessage, 0);
    EXPECT_EQ(aiortc.GetMediaSsrcs().at(0), 0xf71deee4u);
    const auto& many = aiortc.GetFeedbackControlInformationAsNack()->GetContentEntries();
    ASSERT_EQ(many.size(), 10u);
    EXPECT_EQ(many[0], (RtcpGenericNackContentEntry{12, 0}));
    // 64 is bit 6, so this entry asks for 32 and for 32 + 6 + 1 = 39. The entries before and after
    // it with mask 0 ask for one packet each.
    EXPECT_EQ(many[1], (RtcpGenericNackContentEntry{32, 64}));
    EXPECT_EQ(many[9], (RtcpGenericNackContentEntry{292, 0}));
    // SLI as pion sends it (RTPFB format 2) is no NACK: kept as read.
    const auto sli = ReadCorpusFile("pion_sli.bin");
    EXPECT_EQ(PacketAt<RtcpUnknownTransportLayerFeedbackPacket>(sli, 0)
                  .GetFeedbackControlInformation()
                  ->GetFeedbackMessageType(),
              2u);
}

TEST(RtcpCorpusTest, ReadsPictureLossIndicationsAndFullIntraRequests) {
    const auto pliMessage = ReadCorpusFile("aiortc_rtcp_psfb_pli.bin");
    const auto& pli = PacketAt<RtcpPictureLossIndicationPacket>(pliMessage, 0);
    EXPECT_EQ(pli.GetPayloadSpecificFeedbackPacketHeader().senderSsrc.ssrcIdentifier, 0x54506265u);
    EXPECT_EQ(pli.GetPayloadSpecificFeedbackPacketHeader().mediaSsrc, 0x23013fb9u);
    const auto compound = ReadCorpusFile("pion_compound_rr_sdes_bye_pli_rrr_app.bin");
    EXPECT_EQ(PacketAt<RtcpPictureLossIndicationPacket>(compound, 3).GetMediaSsrcs().at(0), 0x902f9e2eu);

    const auto firMessage = ReadCorpusFile("pion_fir.bin");
    const auto& fir = PacketAt<RtcpFullIntraRequestPacket>(firMessage, 0);
    EXPECT_EQ(fir.GetPayloadSpecificFeedbackPacketHeader().mediaSsrc, 0x4bc4fcb4u);
    // Comparing whole vectors checks the number and the order of the entries as well as their
    // fields.
    EXPECT_EQ(fir.GetEntries(), (std::vector<RtcpFullIntraRequestEntry>{{0x12345678, 0x42, 0}}));
    const auto twoMessage = ReadCorpusFile("pion_fir_two_entries.bin");
    const auto& two = PacketAt<RtcpFullIntraRequestPacket>(twoMessage, 0);
    EXPECT_EQ(two.GetEntries(), (std::vector<RtcpFullIntraRequestEntry>{{0x12345678, 0x42, 0}, {0x98765432, 0x57, 0}}));
    const auto rembMessage = ReadCorpusFile("pion_remb_chrome.bin");
    const auto& rembPacket = PacketAt<RtcpApplicationLayerFeedbackPacket>(rembMessage, 0);
    EXPECT_EQ(rembPacket.GetPayloadSpecificFeedbackPacketHeader().senderSsrc.ssrcIdentifier, 1u);
    // The packet class holds the feedback behind a general type; the cast to a reference throws if
    // the content was not recognised as a bit-rate estimate.
    const auto& remb = dynamic_cast<const RtcpReceiverEstimatedMaximumBitRate&>(
        rembPacket.GetApplicationLayerFeedbackControlInformation());
    EXPECT_EQ(remb.GetNumberOfSsrc(), 1u);
    EXPECT_EQ(remb.GetMaxTbrExponent(), 6u);
    EXPECT_EQ(remb.GetMantissa(), 139487u);
    // The rate is mantissa times two to the exponent: 139487 * 64 = 8927168 bits per second.
    EXPECT_EQ(remb.GetBitRate(), 8927168u);
    ASSERT_EQ(remb.GetMediaSsrcs().size(), 1u);
    // The stream the estimate is for is named in the feedback itself, apart from the sender SSRC
    // of 1 checked above.
    EXPECT_EQ(remb.GetMediaSsrcs()[0], 0x4874ed16u);
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
