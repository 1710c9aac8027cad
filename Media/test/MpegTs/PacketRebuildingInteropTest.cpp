// Every packet of a stream that ffmpeg wrote (H.264 with B-frames and AAC) read with our reader and made
// again through our builders gives ffmpeg's bytes back: headers, adaptation fields with their PCR,
// PTS-only PES headers, and the PAT and PMT with their CRC-32.
#include "MpegTsTestBytes.h"

#include "Media/MpegTs/AdaptationFieldBuilder.h"
#include "Media/MpegTs/HeaderBuilder.h"
#include "Media/MpegTs/PacketBuilder.h"
#include "Media/MpegTs/PacketFactory.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/PacketizedElementaryStreamPacketBuilder.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/PsiTracker.h"

#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

using parsing::psi::pmt::ElementaryStream;
using tavrin::test::ExternalProcess;

constexpr size_t kRebuildPacketSize = 188;
// ffmpeg's plan: PMT on 0x1000, video on 0x100 (which carries the PCR), audio on 0x101.
constexpr uint16_t kRebuildPmtPid = 0x1000;
// The rebuilt PMT is given these two PIDs and not values taken from the packet read, so its bytes
// match only as long as ffmpeg numbers the streams this way.
constexpr uint16_t kRebuildVideoPid = 0x100;
constexpr uint16_t kRebuildAudioPid = 0x101;

// Makes a buffer of exactly the string's size and copies the bytes in, so the string may be a
// temporary, as the cut-out PES header in Rebuild is.
std::shared_ptr<const memory::IBuffer> RebuildBufferOf(const std::string& bytes) {
    auto buffer = memory::BufferFactory().CreateBuffer(bytes.size(), bytes.size());
    buffer->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    return buffer;
}

// True for a field that AdaptationFieldBuilder can be told about in full: random access, stream
// priority, PCR and stuffing are the parts Rebuild hands over, so any other flag rules the field
// out. A length of 0 means there is no flags byte at all, and Rebuild deals with that before it
// asks here.
bool OnlyBuilderFlags(const parsing::AdaptationFieldHeader& header) {
    return header.adaptationFieldLength > 0 && !header.discontinuityIndicator && !header.opcrFlag &&
           !header.splicingPointFlag && !header.transportPrivateDataFlag && !header.adaptationFieldExtensionFlag;
}

// True for a header that carries a PTS and nothing else: flags 0x80 announce it alone, and it
// takes 5 bytes. A header with a DTS too has flags 0xC0 and 10 bytes of header data, so it fails
// here and Rebuild copies its bytes instead.
bool IsBuilderPesHeader(const parsing::pes::Packet& pes) {
    return pes.hasOptionalHeader && pes.optionalHeaderFlags == 0x80 && pes.ptsDtsIndicatorAndFlags == 0x80 &&
           pes.headerDataLength == 5;
}

// Makes the stream anew for each test and collects, while Rebuild runs, how many fields and
// headers really came from the builders and which timestamps were seen. The test checks these
// after its loop, so it cannot pass by copying alone.
class PacketRebuildingInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto result = ExternalProcess::Run({"ffmpeg",
                                                  "-hide_banner",
                                                  "-loglevel",
                                                  "error",
                                                  "-y",
                                                  "-f",
                                                  "lavfi",
                                                  "-i",
                                                  "testsrc=size=320x240:rate=25",
                                                  "-f",
                                                  "lavfi",
                                                  "-i",
                                                  "sine=frequency=1000:sample_rate=48000",
                                                  "-frames:v",
                                                  "50",
                                                  "-t",
                                                  "2",
                                                  "-c:v",
                                                  "libx264",
                                                  "-bf",
                                                  "2",
                                                  "-g",
                                                  "25",
                                                  "-pix_fmt",
                                                  "yuv420p",
                                                  "-c:a",
                                                  "aac",
                                                  "-ac",
                                                  "1",
                                                  "-f",
                                                  "mpegts",
                                                  directory_.File("b.ts")});
        // A fatal failure in SetUp keeps googletest from running the test body, so the body can
        // count on a stream being there.
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        stream_ = directory_.ReadFile("b.ts");
        ASSERT_EQ(stream_.size() % kRebuildPacketSize, 0u);
    }

    // The packet made again from what was read; none for a packet the builders cannot make.
    boost::optional<std::string> Rebuild(const parsing::Packet& read, const std::string& original) {
        const parsing::PacketHeader& header = read.header;
        if (read.packetType == PacketType::kProgramSpecificInformation) {
            const auto& section = *read.programSpecificInformation;
            // PID 0 is the PAT, and any other PSI packet is taken for the PMT. The PAT is made
            // from its first program alone, so a stream with more programs would not match.
            const parsing::Packet packet =
                header.packetId == 0
                    ? PacketFactory::CreatePatPacket(header.continuityCounter,
                                                     section.patTableElements->front().GetProgramMapPacketId())
                    : PacketFactory::CreatePmtPacket(
                          header.continuityCounter, header.packetId,
                          {{ElementaryStream::kH264, kRebuildVideoPid}, {ElementaryStream::kAdtsAac, kRebuildAudioPid}},
                          kRebuildVideoPid);
            return test::PacketBytes(packet);
        }
        // Value 1 is payload only and 3 is an adaptation field followed by payload. The other two
        // values have no payload, and a packet with one of them makes the test fail at its check
        // for a result.
        if (header.adaptationFieldControl != 1 && header.adaptationFieldControl != 3) {
            return boost::none;
        }
        PacketBuilder builder;
        builder.WithPacketType(PacketType::kElementaryStream)
            .WithHeader(HeaderBuilder()
                            .WithContinuityCounter(header.continuityCounter)
                            .WithPacketId(header.packetId)
                            .WithPayloadUnitStartIndicator(header.payloadUnitStartIndicator)
                            .WithPacketType(PacketType::kElementaryStream)
                            .WithAdaptationFieldPresent(header.adaptationFieldControl == 3)
                            .Build());
        // Where the PES header starts in the original: at 4 after a bare header, or at 4 + 1 + 7 =
        // 12 after an adaptation field of length 7, as the length byte does not count itself.
        size_t pesStart = 4;
        if (read.adaptationField) {
            const parsing::AdaptationField& field = *read.adaptationField;
            pesStart += 1 + field.header.adaptationFieldLength;
            // A field of length 0 is its length byte alone, which is how a single byte gets
            // stuffed. It has no flags to pass on and is not counted as built.
            if (field.header.adaptationFieldLength == 0) {
                builder.WithAdaptationField(parsing::AdaptationField());
            } else if (OnlyBuilderFlags(field.header)) {
                AdaptationFieldBuilder fieldBuilder;
                // The stuffing is passed on as read, so the field comes out at its old length and
                // the payload at its old place.
                fieldBuilder.WithStuffingBytesCount(field.stuffingBytesCount)
                    .WithRandomAccessIndicator(field.header.randomAccessIndicator)
                    .WithElementaryStreamPriorityIndicator(field.header.elementaryStreamPriorityIndicator);
                if (field.programClockReference) {
                    fieldBuilder.WithProgramClockReference(*field.programClockReference);
                }
                builder.WithAdaptationField(fieldBuilder.Build());
                ++builtAdaptationFields_;
            } else {
                return boost::none;
            }
        }
        if (read.packetizedElementaryStreamPacket) {
            const parsing::pes::Packet& pes = *read.packetizedElementaryStreamPacket;
            if (IsBuilderPesHeader(pes)) {
                // The PES length counts what follows it, here 3 fixed bytes and 5 of PTS before
                // the payload, so 200 means 192 bytes of payload. It may be 0 where the length is
                // left open, and the check keeps the subtraction from going below zero and
                // wrapping to a huge size.
                const size_t payloadSize = pes.packetLength >= 8 ? pes.packetLength - 8 : 0;
                builder.WithPacketizedElementaryStreamPacket(PacketizedElementaryStreamPacketBuilder()
                                                                 .WithStreamId(pes.streamId)
                                                                 .WithPayloadSize(payloadSize)
                                                                 .WithPresentationTimestamp(*pes.presentationTimestamp)
                                                                 .Build());
                ++builtPesHeaders_;
            } else {
                // A header with a DTS, which the record does not keep: its own bytes go first.
                builder.AddPayload(RebuildBufferOf(original.substr(pesStart, 9 + pes.headerDataLength)));
                // Kept in the order of the stream, which is decoding order, so with B-frames the
                // values do not simply rise.
                videoPts_.push_back(*pes.presentationTimestamp);
            }
        }
        if (read.payload) {
            builder.AddPayload(read.payload->ToBuffer());
        }
        // The parts must fill the 188 bytes exactly. A wrong stuffing count or header size leaves
        // room here, before the bytes are even compared.
        EXPECT_EQ(builder.GetPacketFreeCapacity(), 0u);
        return test::PacketBytes(builder.Build());
    }

    tavrin::test::ScratchDirectory directory_;
    std::string stream_;
    size_t builtAdaptationFields_ = 0;
    size_t builtPesHeaders_ = 0;
    std::vector<uint64_t> videoPts_;
};

TEST_F(PacketRebuildingInteropTest, PacketsOfAnFfmpegStreamWithBFramesRebuildAsTheOriginals) {
    const auto logger = std::make_shared<logging::Logger>("PacketRebuilding", boost::none, true);
    const parsing::PacketReader reader(logger);
    const auto tracker = std::make_shared<PsiTracker>(logger);
    size_t rebuilt = 0;
    size_t psi = 0;
    size_t unread = 0;
    for (size_t at = 0; at < stream_.size(); at += kRebuildPacketSize) {
        const std::string original = stream_.substr(at, kRebuildPacketSize);
        // One tracker sees the whole stream in order, so the elementary packets are read after the
        // tables that describe them.
        const auto read = reader.TryParse(RebuildBufferOf(original), tracker, boost::none);
        if (!read) {
            // The service description table on PID 0x11, which the reader does not read.
            EXPECT_EQ(static_cast<uint8_t>(original[2]), 0x11) << "packet at " << at;
            ++unread;
            continue;
        }
        const auto bytes = Rebuild(*read, original);
        // Stops at the first packet that cannot be rebuilt, since the next line dereferences the
        // result.
        ASSERT_TRUE(bytes) << "packet at " << at;
        // Compared as hex, so a failure shows readable bytes.
        EXPECT_EQ(test::HexOf(*RebuildBufferOf(*bytes)), test::HexOf(*RebuildBufferOf(original))) << "packet at " << at;
        psi += read->packetType == PacketType::kProgramSpecificInformation ? 1 : 0;
        ++rebuilt;
    }
    EXPECT_EQ(rebuilt + unread, stream_.size() / kRebuildPacketSize);
    EXPECT_GT(psi, 2u);
    // Counts just the fields that went through AdaptationFieldBuilder, to prove that path was
    // really taken.
    EXPECT_GT(builtAdaptationFields_, 20u);
    EXPECT_GT(builtPesHeaders_, 0u);  // the audio's PTS-only headers

    // The PTS our reader finds before each video DTS is ffprobe's.
    const auto probe = ExternalProcess::Run({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                             "packet=pts", "-of", "csv=p=0", directory_.File("b.ts")});
    ASSERT_EQ(probe.exitCode, 0) << probe.errors;
    std::vector<uint64_t> probed;
    std::istringstream lines(probe.output);
    for (std::string line; std::getline(lines, line);) {
        // An empty line has to be skipped, as std::stoull throws on text without a number.
        if (!line.empty()) {
            probed.push_back(std::stoull(line));
        }
    }
    // Compares the order too: both lists follow the packets of the file and neither is sorted.
    EXPECT_EQ(videoPts_, probed);
    // Two empty lists would also be equal, so the number is checked as well: 50 frames were asked
    // of ffmpeg, each with its own timestamp.
    EXPECT_EQ(videoPts_.size(), 50u);
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
