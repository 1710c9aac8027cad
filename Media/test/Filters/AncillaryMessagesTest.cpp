/*
 * Covers the text form of ancillary messages (SEI, Nielsen ID3, SCTE-35) and the cutting of an SEI
 * payload into single messages. Hand-written cases go from hex to a buffer, then through the
 * formatter or the slicer, and are compared as text. The last test takes the longer path: ffmpeg
 * encodes a stream, NalUnits splits it, ToRbsp removes the escape bytes, and the slicer's output
 * is formatted and read back. That order matters, since size fields count bytes after the escapes
 * are gone.
 */
#include "H264SupplementalEnhancementInformation.h"
#include "H264SupplementalEnhancementInformationHelper.h"
#include "NielsenId3Tag.h"
#include "Scte35AdMarker.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/ScratchDirectory.h"

#include "Common/Memory/Base64FormatBuffer.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using memory::IBuffer;
using Slicer = H264SupplementalEnhancementInformationHelper;

// The copy is skipped for an empty vector, whose data() may be null; the result is then a buffer
// of size 0.
std::shared_ptr<const IBuffer> Bytes(const std::vector<uint8_t>& bytes) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    }
    return buffer;
}

std::shared_ptr<const IBuffer> Hex(const std::string& hex) {
    return Bytes(crypto::test::FromHex(hex));
}

// Reverses Hex, so that slices can be compared with the strings in the case table and a mismatch
// prints readably.
std::string HexOf(const IBuffer& buffer) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < buffer.GetSize(); ++i) {
        bytes.push_back(buffer.GetUInt8(i));
    }
    return crypto::test::ToHex(bytes);
}

// A new format buffer is made for every call, so no case depends on what an earlier one left
// there.
std::string Format(const IAncillaryMessage& message) {
    auto formatBuffer = std::make_shared<memory::Base64FormatBuffer>();
    return message.GetFormattedAncillaryPipeMessage(&formatBuffer);
}

TEST(AncillaryMessagesTest, TextBlocks) {
    struct Case {
        const char* name;
        std::shared_ptr<IAncillaryMessage> message;
        std::string expected;
    };
    // The number on the second line is the length of the base64 text, not of the payload: 16 bytes
    // give 24 characters, 3 give 4. For SEI the type and size fields are removed first. Each ff
    // byte adds 255 and the first other byte ends the field, so ffff02 is 255 + 255 + 2 = 512 and
    // ff01 is 256. Just three payload bytes follow that size, and those three are encoded. ID3 and
    // SCTE-35 data is encoded whole.
    const std::vector<Case> cases = {
        {"SEI type 5, 16 payload bytes",
         std::make_shared<H264SupplementalEnhancementInformation>(Hex("0510"
                                                                      "00112233445566778899aabbccddeeff")),
         "H264_SEI 5\n24\nABEiM0RVZneImaq7zN3u/w==\n\n"},
        {"SEI type 512, size field of two bytes, payload shorter than claimed",
         std::make_shared<H264SupplementalEnhancementInformation>(Hex("ffff02"
                                                                      "ff01"
                                                                      "666f6f")),
         "H264_SEI 512\n4\nZm9v\n\n"},
        {"SEI with an empty payload", std::make_shared<H264SupplementalEnhancementInformation>(Hex("0600")),
         "H264_SEI 6\n0\n\n\n"},
        {"ID3 tag of 10 bytes", std::make_shared<NielsenId3Tag>(Hex("49443304000000000000")),
         "Nielsen ID3\n16\nSUQzBAAAAAAAAA==\n\n"},
        {"SCTE-35 section of 3 bytes", std::make_shared<Scte35AdMarker>(Hex("fc3011")), "SCTE-35\n4\n/DAR\n\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format(*c.message), c.expected) << c.name;
    }
    EXPECT_EQ(std::make_shared<Scte35AdMarker>(Hex(""))->GetIdLine(), "SCTE-35");
    EXPECT_EQ(Format(Scte35AdMarker(Hex(""))), "SCTE-35\n0\n\n\n");
    std::ostringstream printed;
    // Streaming a message prints its kind alone, without the SEI type that the formatted first
    // line carries. One byte is enough here, although it holds no size field.
    printed << NielsenId3Tag(Hex("00")) << "|" << H264SupplementalEnhancementInformation(Hex("00"));
    EXPECT_EQ(printed.str(), "Nielsen ID3|H264_SEI");
}

TEST(AncillaryMessagesTest, SlicesSeiRbspIntoMessages) {
    struct Case {
        const char* name;
        const char* rbsp;
        std::vector<std::string> expected;
    };
    // The byte 80 is ambiguous. At the end, or with just zero bytes after it, it is the trailing
    // bits, even though 800000 could be read as type 128 with size 0. In 8001cc80 the first 80 is
    // a type, 01 its size and the last 80 the trailing bits. A size beyond the data drops the
    // message: 0605bbcc claims five bytes and has two. This is stricter than the formatter, which
    // accepts a short payload.
    const std::vector<Case> cases = {
        {"one message, then the trailing bits", "0502aabb80", {"0502aabb"}},
        {"two messages, then the trailing bits",
         "0501aa"
         "0602bbcc"
         "80",
         {"0501aa", "0602bbcc"}},
        {"trailing bits followed by zero bytes",
         "0501aa"
         "800000",
         {"0501aa"}},
        {"a message that ends at the end of the data", "0502aabb", {"0502aabb"}},
        {"a size beyond the data is not taken",
         "0501aa"
         "0605bbcc",
         {"0501aa"}},
        {"data ending inside the first type field", "ffff", {}},
        {"data ending right after a type field: no size field, no message",
         "0501aa"
         "07",
         {"0501aa"}},
        {"only the trailing bits", "80", {}},
        {"fields of several bytes, size beyond the data",
         "ff01"
         "ff02"
         "aa",
         {}},
        {"a next message of type 128 is a message, not trailing bits",
         "0501aa"
         "8001cc"
         "80",
         {"0501aa", "8001cc"}},
        {"empty", "", {}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> slices;
        for (const auto& slice : Slicer::SliceRbspBufferIntoSeiMessages(Hex(c.rbsp))) {
            slices.push_back(HexOf(*slice));
        }
        EXPECT_EQ(slices, c.expected) << c.name;
    }
}

// ITU-T H.264 7.4.1: drops each emulation prevention byte (0x03 after 0x00 0x00).
std::vector<uint8_t> ToRbsp(const std::vector<uint8_t>& nal) {
    std::vector<uint8_t> rbsp;
    size_t zeros = 0;
    for (const uint8_t byte : nal) {
        if (zeros >= 2 && byte == 0x03) {
            // Without this reset the bytes 00 00 03 03 would lose both 03 bytes. Counting starts
            // afresh, so in 00 00 03 00 00 03 the second 03 is still dropped.
            zeros = 0;
            continue;
        }
        zeros = byte == 0 ? zeros + 1 : 0;
        rbsp.push_back(byte);
    }
    return rbsp;
}

// The NAL units of an Annex B byte stream, without their start codes.
std::vector<std::vector<uint8_t>> NalUnits(const std::string& stream) {
    std::vector<size_t> starts;
    // Written as an addition because size() - 3 would wrap around for a stream shorter than three
    // bytes.
    for (size_t i = 0; i + 3 <= stream.size(); ++i) {
        if (stream[i] == 0 && stream[i + 1] == 0 && stream[i + 2] == 1) {
            starts.push_back(i + 3);
        }
    }
    std::vector<std::vector<uint8_t>> units;
    for (size_t k = 0; k < starts.size(); ++k) {
        // Starts point just past a start code, so the unit before it ends three bytes earlier. The
        // last unit runs to the end of the stream.
        size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : stream.size();
        // A NAL unit never ends in a zero byte, so trimming takes nothing from its content. The
        // lower bound stops the loop at the unit's start, which can leave an empty unit for the
        // caller to handle.
        while (end > starts[k] && stream[end - 1] == 0) {
            --end;  // the zero byte of a four-byte start code
        }
        units.emplace_back(stream.begin() + static_cast<std::ptrdiff_t>(starts[k]),
                           stream.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return units;
}

// libx264 writes its version and settings as a user-data-unregistered SEI (type 5) with its UUID;
// ffmpeg's h264_metadata adds one more user-data SEI message of our own to the same NAL unit.
TEST(AncillaryMessagesTest, SlicesTheSeiNalUnitsOfALibx264Stream) {
    tavrin::test::ScratchDirectory directory("sei");
    const std::string path = directory.File("x264.h264");
    // Three small frames are enough, since what matters is the SEI data. The text after the plus
    // sign is looked for again at the end of the test.
    const auto result = tavrin::test::ExternalProcess::Run(
        {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=64x64:rate=10", "-frames:v",
         "3", "-c:v", "libx264", "-bsf:v",
         "h264_metadata=sei_user_data=086f3693-b7b3-4f2c-9653-21492feee5b8+tavrin-sei-test", "-f", "h264", path});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    const std::string stream = directory.ReadFile("x264.h264");

    std::vector<std::string> idLines;
    std::vector<std::string> payloads;
    size_t seiUnits = 0;
    size_t mostMessagesInOneUnit = 0;
    for (const auto& unit : NalUnits(stream)) {
        // The low five bits of the first byte hold the NAL unit type, and 6 is SEI. The emptiness
        // check has to come first because unit[0] is read after it.
        if (unit.empty() || (unit[0] & 0x1f) != 6) {
            continue;
        }
        ++seiUnits;
        // Skips the one-byte NAL header, which is not part of the payload.
        const auto rbsp = ToRbsp(std::vector<uint8_t>(unit.begin() + 1, unit.end()));
        ASSERT_EQ(rbsp.back(), 0x80) << "an SEI RBSP ends with its trailing bits";
        const auto slices = Slicer::SliceRbspBufferIntoSeiMessages(Bytes(rbsp));
        mostMessagesInOneUnit = std::max(mostMessagesInOneUnit, slices.size());
        size_t covered = 0;
        for (const auto& slice : slices) {
            covered += slice->GetSize();
            const std::string block = Format(H264SupplementalEnhancementInformation(slice));
            idLines.push_back(block.substr(0, block.find('\n')));
            size_t offset = 0;
            uint64_t type = 0;
            uint64_t size = 0;
            // Each read moves offset past its field, so type must be read before size. For 05 10
            // and 16 payload bytes offset ends at 2, and 2 + 16 matches the slice size of 18.
            Slicer::TryReadField(*slice, &offset, &type);
            Slicer::TryReadField(*slice, &offset, &size);
            EXPECT_EQ(offset + size, slice->GetSize()) << "each slice is exactly one message";
            std::string payload;
            for (size_t i = offset; i < slice->GetSize(); ++i) {
                payload.push_back(static_cast<char>(slice->GetUInt8(i)));
            }
            payloads.push_back(payload);
        }
        // The one byte left out is the closing 0x80 asserted above. A gap or an overlap between
        // slices would change this sum.
        EXPECT_EQ(covered, rbsp.size() - 1) << "every byte but the trailing bits belongs to a message";
    }
    ASSERT_GE(seiUnits, 1u);
    // With one message per unit a slicer that never splits would pass, so at least one unit has to
    // hold two.
    EXPECT_GE(mostMessagesInOneUnit, 2u);
    ASSERT_GE(payloads.size(), 2u);
    bool sawX264 = false;
    bool sawOurs = false;
    for (size_t i = 0; i < payloads.size(); ++i) {
        EXPECT_EQ(idLines[i], "H264_SEI 5");
        // A payload of this type starts with a 16-byte UUID, so finding the text at 16 means that
        // it follows directly. A position further on would point to a wrongly cut slice.
        sawX264 = sawX264 || payloads[i].find("x264 - core") == 16;
        sawOurs = sawOurs || payloads[i].find("tavrin-sei-test") == 16;
    }
    EXPECT_TRUE(sawX264);
    EXPECT_TRUE(sawOurs);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
