/*
 * Checks a reader of Exp-Golomb codes on hand-written bit strings, on codes it must refuse and on
 * real SPS bytes made by ffmpeg. The position lives in a bit offset that the caller passes in and
 * a successful read moves past the code, so a test has to reset it to read the same code twice.
 * Lengths are given in bits, not bytes.
 */
#include "Media/Video/GolombCodeReader.h"
#include "Media/Video/H264EmulationPreventionByteSkippingBitDecoder.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExternalProcess.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BitReader.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace video {
namespace {

using Bytes = std::vector<uint8_t>;

// "010 011" to bytes, padded with ones so that padding never ends a code early.
Bytes BitsToBytes(const std::string& bits, size_t* length) {
    // Characters other than 0 and 1 are skipped, so a string may hold spaces. Each byte starts at
    // zero and *length counts the digits alone: "010" gives the byte 0x40 and length 3.
    Bytes bytes;
    size_t count = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') {
            continue;
        }
        if (count % 8 == 0) {
            bytes.push_back(0);
        }
        // The first digit goes to the top bit, the order in which an H.264 bit stream is read.
        if (c == '1') {
            bytes.back() |= static_cast<uint8_t>(0x80 >> (count % 8));
        }
        ++count;
    }
    *length = count;
    return bytes;
}

class GolombCodeReaderTest : public testing::Test {
protected:
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    const std::shared_ptr<H264EmulationPreventionByteSkippingBitDecoder> decoder_ =
        std::make_shared<H264EmulationPreventionByteSkippingBitDecoder>();
    // Declared last because it is built from the two members above, and members are initialised in
    // the order of declaration.
    const GolombCodeReader reader_{logger_, decoder_};
};

TEST_F(GolombCodeReaderTest, ReadsCodeNumbersAndTheirUnsignedAndSignedValues) {
    struct Case {
        std::string bits;
        uint32_t codeNumberPlusOne;
        uint32_t unsignedValue;
        int32_t signedValue;
        // Without the bit in front, the last case would begin with the bytes 00 00 00 03, and the
        // 03 would be skipped as an emulation-prevention byte. With it, the fourth byte is 0x01.
        size_t start = 0;  // bit offset of the code
    };
    // With k as the code's binary value less one, odd k stands for (k + 1) / 2 and even k for -k /
    // 2. "00101" is binary 101 = 5, so k is 4 and the signed value -2.
    const Case cases[] = {
        {"1", 1, 0, 0},
        {"010", 2, 1, 1},
        {"011", 3, 2, -1},
        {"00100", 4, 3, 2},
        {"00101", 5, 4, -2},
        {"0001000", 8, 7, 4},
        // One bit in front keeps the zeros from forming an emulation-prevention pattern.
        {"1" + std::string(30, '0') + "1" + std::string(30, '1'), 0x7FFFFFFFu, 0x7FFFFFFEu, -0x3FFFFFFF, 1},
    };
    for (const auto& c : cases) {
        size_t length = 0;
        const Bytes data = BitsToBytes(c.bits, &length);
        size_t offset = c.start;
        EXPECT_EQ(reader_.ReadCodeNumber(data.data(), &offset, length), c.codeNumberPlusOne) << c.bits;
        // Each code ends where its string ends, so a full read leaves the offset at length.
        EXPECT_EQ(offset, length);
        offset = c.start;
        EXPECT_EQ(reader_.ReadUnsigned(data.data(), &offset, length), c.unsignedValue) << c.bits;
        offset = c.start;
        EXPECT_EQ(reader_.ReadSigned(data.data(), &offset, length), c.signedValue) << c.bits;
    }
}

TEST_F(GolombCodeReaderTest, CodesThatDoNotFitGiveNothing) {
    struct Case {
        Bytes data;
        size_t length;
        size_t start;
        const char* line;  // nullptr: nothing logged
    };
    size_t longLength = 0;
    // 31 zeros announce a 32-bit value, one bit more than the 30-zero code that the test above
    // reads.
    const Bytes tooLong = BitsToBytes("1" + std::string(31, '0') + "1" + std::string(31, '1'), &longLength);
    // 0x12 begins with 00010: three zeros ask for three bits after the one, but a length of 5
    // leaves a single bit. In 00 00 03 the last byte is an emulation-prevention byte, so its one
    // bits do not end the run of zeros.
    const Case cases[] = {
        {tooLong, longLength, 1, "Failed to decode Golomb code. Either too large, or invalid syntax."},
        {{0x00}, 3, 0, nullptr},
        {{0x12}, 5, 0, "Failed to decode Golomb code. Buffer is too small, or invalid syntax."},
        {{0x00, 0x00, 0x03}, 24, 0, nullptr},
        {{}, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        const tavrin::test::CapturedWarnings lines;
        size_t offset = c.start;
        EXPECT_FALSE(reader_.ReadCodeNumber(c.data.data(), &offset, c.length)) << testing::PrintToString(c.data);
        // The assignment yields offset itself, so this resets it and passes its address in one
        // step.
        EXPECT_FALSE(reader_.ReadSigned(c.data.data(), &(offset = c.start), c.length));
        if (c.line != nullptr) {
            EXPECT_TRUE(lines.Contains(c.line)) << c.line;
        } else {
            EXPECT_EQ(lines.Count("Golomb"), 0u) << testing::PrintToString(c.data);
        }
    }
}

// The picture size of an SPS that libx264 wrote, read field by field (H.264 clause 7.3.2.1.1).
TEST_F(GolombCodeReaderTest, ReadsThePictureSizeOfALibx264SequenceParameterSet) {
    struct Case {
        int width;
        int height;
    };
    // All sizes are multiples of 16, so the SPS holds them in whole macroblocks with no cropping:
    // 1280x720 is stored as 79 and 44.
    for (const auto& c : {Case{352, 288}, Case{1280, 720}, Case{176, 144}}) {
        const auto result = tavrin::test::ExternalProcess::Run(
            {"ffmpeg", "-loglevel", "error", "-f", "lavfi", "-i",
             "testsrc=size=" + std::to_string(c.width) + "x" + std::to_string(c.height), "-frames:v", "1", "-c:v",
             "libx264", "-profile:v", "baseline", "-pix_fmt", "yuv420p", "-f", "h264", "-"});
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const std::string& stream = result.output;
        // The explicit length keeps the zero bytes, which would otherwise end the literal at once.
        // 0x67 is the SPS header byte, skipped below together with the start code.
        const size_t start = stream.find(std::string("\0\0\1\x67", 4));
        ASSERT_NE(start, std::string::npos);
        const size_t end = stream.find(std::string("\0\0\1", 3), start + 4);
        const Bytes sps(stream.begin() + static_cast<std::ptrdiff_t>(start + 4),
                        stream.begin() + static_cast<std::ptrdiff_t>(end));
        const memory::BitReader bits(logger_, decoder_);
        const size_t length = sps.size() * 8;
        size_t offset = 0;
        // The reads below rely on this profile: the High profiles put chroma and scaling fields
        // right after seq_parameter_set_id.
        EXPECT_EQ(bits.TryReadBits(sps.data(), &offset, length, 8), 66u);  // profile_idc: baseline
        bits.TryReadBits(sps.data(), &offset, length, 16);                 // constraint flags, level_idc
        EXPECT_EQ(reader_.ReadUnsigned(sps.data(), &offset, length), 0u);  // seq_parameter_set_id
        reader_.ReadUnsigned(sps.data(), &offset, length);                 // log2_max_frame_num_minus4
        const auto pocType = reader_.ReadUnsigned(sps.data(), &offset, length);
        ASSERT_TRUE(pocType);
        // Type 0 is followed by log2_max_pic_order_cnt_lsb_minus4, type 2 by no field of its own.
        // Without this branch the later reads would be one code off.
        if (*pocType == 0) {
            reader_.ReadUnsigned(sps.data(), &offset, length);
        }
        reader_.ReadUnsigned(sps.data(), &offset, length);  // max_num_ref_frames
        bits.TryReadBits(sps.data(), &offset, length, 1);   // gaps_in_frame_num_value_allowed_flag
        EXPECT_EQ(reader_.ReadUnsigned(sps.data(), &offset, length), uint32_t(c.width / 16 - 1));
        EXPECT_EQ(reader_.ReadUnsigned(sps.data(), &offset, length), uint32_t(c.height / 16 - 1));
    }
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
