// Every RTP packet of the interoperability corpus (other stacks' test data) as one table: each is
// read, at every cut into two fragments, and written back byte for byte, or refused when malformed.
#include "Common/System/InputDropCounter.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "Rtp/Parsing/RtpMessageReaderFactory.h"
#include "Rtp/Parsing/RtpMessageWriterFactory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {
namespace {

using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::MakeFragmented;
using tavrin::crypto::test::Split;
using tavrin::crypto::test::ToHex;

struct Expectation {
    bool taken;
    size_t elements;
    size_t payload;
    size_t padding;
};

// clang-format off
const std::map<std::string, Expectation> kExpected = {
    {"pion_basic_ext_profile1.bin", {true, 0, 5, 0}},              // RFC 3550 profile 0x0001, kept whole
    {"pion_basic_padding.bin", {true, 0, 0, 5}},                   // padding takes the whole payload
    {"pion_invalid_extension_length_malformed.bin", {false, 0, 0, 0}},  // block length past the packet
    {"pion_missing_extension_malformed.bin", {false, 0, 0, 0}},    // X set, no block
    {"pion_onebyte_ext.bin", {true, 1, 5, 0}},
    {"pion_onebyte_ext_multi_padding.bin", {true, 3, 5, 0}},       // zero bytes between elements
    {"pion_onebyte_ext_reserved_id15.bin", {true, 0, 3, 0}},       // id 15 ends the elements
    {"pion_padding_size.bin", {true, 0, 0, 5}},
    {"pion_twobyte_ext.bin", {true, 1, 5, 0}},
    {"pion_twobyte_ext_large.bin", {true, 3, 5, 0}},
    {"pion_twobyte_ext_multi_padding.bin", {true, 3, 5, 0}},
    {"pion_twobyte_ext_no_payload.bin", {false, 0, 0, 0}},         // version 0
};
// clang-format on

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream stream(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

TEST(RtpCorpusTest, ReadsEveryPacketOrRefusesTheMalformedOnes) {
    const auto folder = tavrin::test::InteropCorpus("rtp");
    const auto reader = RtpMessageReaderFactory().CreateRtpReader();
    const auto writer = RtpMessageWriterFactory(std::make_shared<memory::BufferFactory>()).CreateRtpWriter();
    auto plain = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    plain->enabled = false;
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto found = kExpected.find(name);
        ASSERT_NE(found, kExpected.end()) << "a corpus file this table does not know";
        const Expectation& expected = found->second;
        const auto bytes = ReadFile(entry.path());
        ++files;
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            tavrin::test::ExpectedDebugAssertions assertions;
            const uint64_t dropsBefore = system::InputDropCounter::CountAll();
            std::shared_ptr<RtpMessage> message;
            const bool taken = reader->TryBuildMessage(MakeFragmented(Split(bytes, {cut})), plain, 0, &message);
            ASSERT_EQ(taken, expected.taken);
            if (!taken) {
                EXPECT_GE(system::InputDropCounter::CountAll() - dropsBefore, 1u) << "a refusal is counted";
                continue;
            }
            EXPECT_EQ(assertions.Count(), 0u);
            EXPECT_EQ(system::InputDropCounter::CountAll(), dropsBefore);
            EXPECT_EQ(message->headerExtension ? message->headerExtension->elements.GetSize() : 0, expected.elements);
            EXPECT_EQ(message->payload.GetTotalSize(), expected.payload);
            EXPECT_EQ(message->padding.GetTotalSize(), expected.padding);
            memory::Buffer2 written;
            ASSERT_TRUE(writer->TryWriteMessage(*message, &written));
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        }
    }
    EXPECT_EQ(files, kExpected.size());
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
