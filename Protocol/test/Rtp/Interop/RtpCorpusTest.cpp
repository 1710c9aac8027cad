// Every RTP packet of the interoperability corpus (other stacks' test data) as one table: each is
// read, at every cut into two fragments, and written back byte for byte, or refused when malformed.
#include "Common/System/InputDropCounter.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/InteropCorpus.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "Rtp/Parsing/RtpHeaderExtensionReaderFactory.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriterFactory.h"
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

// Feeds the packet files of the corpus folder to the RTP reader and checks the outcome. The first
// test looks up the expected verdict and sizes by file name, reads the packet once per cut
// position, and passes what was read to the writer for a byte comparison. The second starts from
// the elements the block reader recorded, cuts each out of the element area by its offset, and
// runs it through the single-element reader and writer. Both use a DTLS retriever that is switched
// off, so the bytes count as plain RTP, and both judge refusals by how far the drop counters move.
struct Expectation {
    // When false, the three sizes below are not looked at.
    bool taken;
    // 0 stands both for a packet without an extension and for an extension in which no elements
    // were found.
    size_t elements;
    // Padding is not included: a packet whose padding fills the payload has 0 here and 5 in the
    // next field.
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
    // Binary mode and the stream buffer iterators keep each byte as it is; formatted reading would
    // skip bytes that look like white space. A file that cannot be opened gives an empty vector,
    // not an error.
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
        // Stops at an unknown name, because without a table row there is nothing to compare with.
        ASSERT_NE(found, kExpected.end()) << "a corpus file this table does not know";
        const Expectation& expected = found->second;
        const auto bytes = ReadFile(entry.path());
        ++files;
        // Both ends are included, so a packet of n bytes is read n + 1 times, and the first and
        // last cut put all the bytes on one side.
        for (size_t cut = 0; cut <= bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            tavrin::test::ExpectedDebugAssertions assertions;
            // Earlier cuts and files have already moved the counter, so the checks use the
            // difference from this point and not the absolute value.
            const uint64_t dropsBefore = system::InputDropCounter::CountAll();
            std::shared_ptr<RtpMessage> message;
            const bool taken = reader->TryBuildMessage(MakeFragmented(Split(bytes, {cut})), plain, 0, &message);
            // Fatal, since the lines below dereference the message, which is there after a
            // successful read.
            ASSERT_EQ(taken, expected.taken);
            if (!taken) {
                // At least one: how many drops a single refusal counts is left open here.
                EXPECT_GE(system::InputDropCounter::CountAll() - dropsBefore, 1u) << "a refusal is counted";
                continue;
            }
            EXPECT_EQ(assertions.Count(), 0u);
            EXPECT_EQ(system::InputDropCounter::CountAll(), dropsBefore);
            // A missing extension is counted as 0 elements, in line with the table.
            EXPECT_EQ(message->headerExtension ? message->headerExtension->elements.GetSize() : 0, expected.elements);
            EXPECT_EQ(message->payload.GetTotalSize(), expected.payload);
            EXPECT_EQ(message->padding.GetTotalSize(), expected.padding);
            memory::Buffer2 written;
            ASSERT_TRUE(writer->TryWriteMessage(*message, &written));
            // Compared as hex text, so a mismatch prints readable bytes. The result must be the
            // same wherever the packet was cut.
            EXPECT_EQ(ToHex(BytesOf(written)), ToHex(bytes));
        }
    }
    // File names are unique and each was found in the table, so equal counts mean that table and
    // folder match one to one. An empty folder fails here and not silently.
    EXPECT_EQ(files, kExpected.size());
}

// Each element the block reader found, read again on its own into header and data objects, by its
// id alone: the same id and length, and written back to the same bytes. Peers put kinds of other
// sizes under the ids the system keeps for its known-size kinds (3, 5, 7, 8); such an element is
// refused by the id-alone reading and kept, opaque, by the block reader.
TEST(RtpCorpusTest, ElementsReadOnTheirOwnAgreeWithTheBlockReader) {
    const auto folder = tavrin::test::InteropCorpus("rtp");
    const auto reader = RtpMessageReaderFactory().CreateRtpReader();
    const RtpHeaderExtensionReaderFactory readers;
    const RtpHeaderExtensionWriterFactory writers;
    auto plain = std::make_shared<protocol::test::FakeDtlsContextRetriever>();
    plain->enabled = false;
    size_t agreed = 0;
    size_t refused = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        tavrin::test::ExpectedDebugAssertions assertions;
        std::shared_ptr<RtpMessage> message;
        // Packets that are refused or carry no extension have no elements to compare; their
        // verdicts belong to the test above.
        if (!reader->TryBuildMessage(MakeFragmented({ReadFile(entry.path())}), plain, 0, &message) ||
            !message->headerExtension) {
            continue;
        }
        const auto& extension = *message->headerExtension;
        // The one-byte form packs id and length into a single byte, the two-byte form gives each
        // its own byte.
        const size_t headerLength = extension.GetForm() == RtpHeaderExtensionElementForm::kOneByte ? 1 : 2;
        const auto area = BytesOf(extension.elementArea);
        for (const auto& element : extension.elements) {
            SCOPED_TRACE(static_cast<uint32_t>(element.id));
            // The recorded offset points at the data, so the element itself starts one header
            // earlier: data at offset 1 in the one-byte form means an element at 0.
            const size_t start = element.dataOffset - headerLength;
            // Runs on to the end of the area, not just of the element, so the reader has to find
            // the element's end by itself.
            const auto bytes = std::vector<uint8_t>(area.begin() + start, area.end());
            const memory::Buffer2 buffer = MakeFragmented({bytes});
            memory::Buffer2View<const uint8_t*> view(buffer);
            TypedRtpHeaderExtensionElement typed;
            const uint64_t dropsBefore = system::InputDropCounter::CountOf("rtp-malformed-extension-element");
            // The view is both input and output: after a success it holds what follows the
            // element, which is checked below.
            if (!readers.GetHeaderExtensionElementReader()->TryRead(extension.definedByProfile, view, &view, &typed)) {
                const uint32_t id = element.id;
                EXPECT_TRUE(id == 3 || id == 5 || id == 7 || id == 8);
                // Exactly one drop under this one reason, stricter than the packet test, which
                // accepts several.
                EXPECT_EQ(system::InputDropCounter::CountOf("rtp-malformed-extension-element"), dropsBefore + 1);
                ++refused;
                continue;
            }
            EXPECT_EQ(typed.header->GetHeaderExtensionElementId(), element.id);
            EXPECT_EQ(typed.data->GetLength(), element.length);
            // An element with 3 data bytes takes 4 bytes in the one-byte form and 5 in the
            // two-byte form.
            const size_t length = headerLength + element.length;
            EXPECT_EQ(view.GetSize(), bytes.size() - length);
            memory::Buffer2 out = MakeFragmented({std::vector<uint8_t>(length, 0)});
            EXPECT_EQ(writers.GetHeaderExtensionElementWriter()->AddToBuffer(extension.definedByProfile, typed,
                                                                             memory::Buffer2View<uint8_t*>(out)),
                      length);
            EXPECT_EQ(ToHex(BytesOf(out)), ToHex(std::vector<uint8_t>(bytes.begin(), bytes.begin() + length)));
            ++agreed;
        }
    }
    // The table above adds up to 11 elements (1 + 3 + 0 + 1 + 3 + 3). These lower bounds make sure
    // that both the agreeing and the refusing branch really ran.
    EXPECT_GE(agreed, 5u);
    EXPECT_GE(refused, 1u);
}

}  // namespace
}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
