// Every RTCP packet of the interoperability corpus (aiortc's and pion's test data, compound packets
// included) as one table: each read as plain RTCP and written back byte for byte, or refused when
// its framing is malformed.
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
    {"aiortc_rtcp_bye_invalid.bin", 1},               // content malformed, framing valid
    {"aiortc_rtcp_bye_no_sources.bin", 0},            // a 4-byte BYE: no sender SSRC to read
    {"aiortc_rtcp_bye_padding.bin", 1},
    {"aiortc_rtcp_psfb_invalid.bin", 1},
    {"aiortc_rtcp_psfb_pli.bin", 1},
    {"aiortc_rtcp_rr.bin", 1},
    {"aiortc_rtcp_rr_invalid.bin", 0},            // a count of 1 with no room for the block
    {"aiortc_rtcp_rtpfb.bin", 1},
    {"aiortc_rtcp_rtpfb_invalid.bin", 1},
    {"aiortc_rtcp_sdes.bin", 1},
    {"aiortc_rtcp_sdes_item_truncated.bin", 1},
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
    std::ifstream stream(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

TEST(RtcpCorpusTest, ReadsEveryCompoundOrRefusesTheMalformedOnes) {
    const auto folder = tavrin::test::InteropCorpus("rtcp");
    RtcpMessageReaderFactory factory(std::make_shared<memory::BufferFactory>());
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto found = kExpected.find(name);
        ASSERT_NE(found, kExpected.end()) << "a corpus file this table does not know";
        const auto bytes = ReadFile(entry.path());
        ++files;
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            tavrin::test::ExpectedDebugAssertions assertions;
            const memory::Buffer2 buffer = MakeFragmented(Split(bytes, {cut}));
            std::shared_ptr<RtcpDecryptedCompoundMessage> message;
            const bool taken = factory.GetDecryptedCompoundMessageReader()->TryBuildMessage(
                memory::Buffer2View<const uint8_t*>(buffer), 0, &message);
            ASSERT_EQ(taken, found->second != 0);
            if (!taken) {
                EXPECT_GE(assertions.Count(), 1u);
                continue;
            }
            EXPECT_EQ(assertions.Count(), 0u);
            EXPECT_EQ(message->GetPackets().size(), found->second);
            EXPECT_EQ(message->GetTotalLength(), bytes.size());
            memory::Buffer2 written;
            ASSERT_TRUE(factory.GetDecryptedCompoundMessageWriter()->TryWritePayloadToBuffer(message, &written));
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        }
    }
    EXPECT_EQ(files, kExpected.size());
}

}  // namespace
}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
