#include "MpegTsTestBytes.h"

#include "Media/MpegTs/AdaptationFieldBuilder.h"
#include "Media/MpegTs/HeaderBuilder.h"
#include "Media/MpegTs/PacketBuilder.h"
#include "Media/MpegTs/PacketHelper.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/MpegTs/Parsing/PacketWriter.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformationWriter.h"
#include "Media/MpegTs/PresentationTimestampHelper.h"
#include "Media/MpegTs/ProgramAssociationTableElementBuilder.h"
#include "Media/MpegTs/ProgramMapTableElementaryStreamDescriptorBuilder.h"
#include "Media/MpegTs/ProgramMapTableHeaderBuilder.h"
#include "Media/MpegTs/ProgramSpecificInformationBuilder.h"
#include "Media/MpegTs/ProgramSpecificInformationTableHeaderBuilder.h"
#include "Media/MpegTs/ProgramSpecificInformationTableSyntaxSectionBuilder.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

using parsing::psi::TableId;
using parsing::psi::pmt::ElementaryStream;
using test::BufferOfHex;
using test::HexOf;
using test::ThrownMessage;

TEST(HeaderBuilderTest, BuildsHeadersOfFixedAndLearntPids) {
    struct Case {
        const char* name;
        uint16_t pid;
        boost::optional<PacketType> type;
        boost::optional<bool> unitStart;
        bool adaptationField;
        uint8_t counter;
        // The four bytes written.
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"PAT, unit start left to the PSI type", 0x0000, PacketType::kProgramSpecificInformation, boost::none, false, 0,
         "47400010"},
        {"PAT PID without a type", 0x0000, boost::none, boost::none, false, 3, "47400013"},
        {"CAT PID without a type", 0x0001, boost::none, false, false, 0, "47000110"},
        {"PID 0x0002 without a type", 0x0002, boost::none, false, false, 0, "47000210"},
        {"PID 0x0003 without a type", 0x0003, boost::none, false, false, 0, "47000310"},
        {"SDT PID without a type", 0x0011, boost::none, false, false, 0, "47001110"},
        {"null PID without a type", 0x1FFF, boost::none, boost::none, false, 0, "471fff10"},
        {"PMT on PID 35", 35, PacketType::kProgramSpecificInformation, boost::none, false, 5, "47402315"},
        {"video start with an adaptation field", 32, PacketType::kElementaryStream, true, true, 15, "4740203f"},
        {"video continuation", 32, PacketType::kElementaryStream, false, false, 7, "47002017"},
        {"continuity counter 16 keeps its low 4 bits", 32, PacketType::kElementaryStream, false, false, 16, "47002010"},
        {"PID 0x2000 keeps its low 13 bits", 0x2020, PacketType::kElementaryStream, false, false, 0, "47002010"},
    };
    for (const auto& c : cases) {
        HeaderBuilder builder;
        builder.WithPacketId(c.pid).WithContinuityCounter(c.counter).WithAdaptationFieldPresent(c.adaptationField);
        if (c.type) {
            builder.WithPacketType(*c.type);
        }
        if (c.unitStart) {
            builder.WithPayloadUnitStartIndicator(*c.unitStart);
        }
        const parsing::PacketHeader header = builder.Build();
        parsing::Packet packet;
        packet.packetType = static_cast<PacketType>(2);  // only the header is written
        packet.header = header;
        auto buffer = memory::BufferFactory().CreateBuffer(188, 188);
        ASSERT_EQ(parsing::PacketWriter::AddToBuffer(packet, buffer, 0), 4u) << c.name;
        EXPECT_EQ(HexOf(*buffer).substr(0, 8), c.bytes) << c.name;
        EXPECT_EQ(header.adaptationFieldControl, c.adaptationField ? 3 : 1) << c.name;
    }
}

TEST(HeaderBuilderTest, RefusesMissingFields) {
    struct Case {
        const char* name;
        std::function<void()> build;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"no continuity counter", [] { HeaderBuilder().WithPacketId(0).Build(); },
         "continuityCounter_ needs to be set."},
        {"no PID", [] { HeaderBuilder().WithContinuityCounter(0).Build(); }, "packetId_ needs to be set."},
        {"PID 0x0004 without a type", [] { HeaderBuilder().WithContinuityCounter(0).WithPacketId(0x0004).Build(); },
         "packetType_ needs to be set for PIDs without a fixed assignment."},
        {"PID 0x0010 without a type", [] { HeaderBuilder().WithContinuityCounter(0).WithPacketId(0x0010).Build(); },
         "packetType_ needs to be set for PIDs without a fixed assignment."},
        {"PID 0x0020 without a type", [] { HeaderBuilder().WithContinuityCounter(0).WithPacketId(0x0020).Build(); },
         "packetType_ needs to be set for PIDs without a fixed assignment."},
        // Tested before it is cut to 13 bits: 0x2000 is not the PAT PID.
        {"PID 0x2000 without a type", [] { HeaderBuilder().WithContinuityCounter(0).WithPacketId(0x2000).Build(); },
         "packetType_ needs to be set for PIDs without a fixed assignment."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThrownMessage(c.build), c.message) << c.name;
    }
}

// Adaptation fields of length 0, 1 and 183 and with a PCR, in elementary stream packets written and read
// back: the bytes after the header, then the field the reader finds.
TEST(AdaptationFieldBuilderTest, BuildsFieldsThatReadBackByteForByte) {
    const auto pcr = PresentationTimestampHelper::CreateProgramClockReference(1);  // base 1: 00 00 00 00 fe 00
    struct Case {
        const char* name;
        parsing::AdaptationField field;
        uint8_t length;
        std::string start;  // the field's first bytes on the wire
        size_t payloadSize;
    };
    const std::vector<Case> cases = {
        {"length 0, made directly", parsing::AdaptationField(), 0, "00", 183},
        {"length 1: the flags byte alone", AdaptationFieldBuilder().Build(), 1, "0100", 182},
        {"length 1 with priority", AdaptationFieldBuilder().WithElementaryStreamPriorityIndicator(true).Build(), 1,
         "0120", 182},
        {"length 183: all stuffing", AdaptationFieldBuilder().WithStuffingBytesCount(182).Build(), 183, "b700ffff", 0},
        {"PCR, random access",
         AdaptationFieldBuilder().WithProgramClockReference(pcr).WithRandomAccessIndicator(true).Build(), 7,
         "075000000000fe00", 176},
        {"PCR and 176 stuffing bytes: 183",
         AdaptationFieldBuilder().WithProgramClockReference(pcr).WithStuffingBytesCount(176).Build(), 183,
         "b71000000000fe00ffff", 0},
    };
    const parsing::PacketReader reader(std::make_shared<logging::Logger>("AdaptationFieldBuilder", boost::none, true));
    for (const auto& c : cases) {
        EXPECT_EQ(c.field.header.adaptationFieldLength, c.length) << c.name;
        PacketBuilder builder;
        builder
            .WithHeader(HeaderBuilder()
                            .WithPacketId(0x100)
                            .WithContinuityCounter(0)
                            .WithPacketType(PacketType::kElementaryStream)
                            .WithPayloadUnitStartIndicator(false)
                            .WithAdaptationFieldPresent(true)
                            .Build())
            .WithPacketType(PacketType::kElementaryStream)
            .WithAdaptationField(c.field);
        ASSERT_EQ(builder.GetPacketFreeCapacity(), c.payloadSize) << c.name;
        builder.AddPayload(BufferOfHex(std::string(2 * c.payloadSize, 'a')));
        const auto written =
            PacketHelper::TryCreatePayloadMediaData(builder.Build(), std::make_shared<memory::BufferFactory>());
        ASSERT_TRUE(written) << c.name;
        EXPECT_EQ(HexOf(**written).substr(8, c.start.size()), c.start) << c.name;
        const auto read = reader.TryParseAsType(*written, PacketType::kElementaryStream, boost::none);
        ASSERT_TRUE(read && read->adaptationField) << c.name;
        EXPECT_EQ(read->adaptationField->header.adaptationFieldLength, c.length) << c.name;
        EXPECT_EQ(read->adaptationField->stuffingBytesCount, c.field.stuffingBytesCount) << c.name;
        EXPECT_EQ(static_cast<bool>(read->adaptationField->programClockReference),
                  static_cast<bool>(c.field.programClockReference))
            << c.name;
        ASSERT_TRUE(read->payload) << c.name;
        EXPECT_EQ(read->payload->GetSize(), c.payloadSize) << c.name;
    }
}

TEST(AdaptationFieldBuilderTest, RefusesLengthsPastThePacket) {
    const auto pcr = PresentationTimestampHelper::CreateProgramClockReference(0);
    EXPECT_EQ(AdaptationFieldBuilder().CalculateAdaptationFieldLength(), 1);
    EXPECT_EQ(ThrownMessage([&pcr] {
                  AdaptationFieldBuilder().WithProgramClockReference(pcr).WithStuffingBytesCount(177).Build();
              }),
              "Adaptation field length [184] should be in a range [0, 183]");
    EXPECT_EQ(
        ThrownMessage([] { AdaptationFieldBuilder().WithStuffingBytesCount(183).CalculateAdaptationFieldLength(); }),
        "Adaptation field length [184] should be in a range [0, 183]");
    // A count that would wrap the sum is refused too.
    EXPECT_NE(ThrownMessage([] { AdaptationFieldBuilder().WithStuffingBytesCount(~size_t{0}).Build(); }),
              "no exception");
}

std::string SectionHex(parsing::psi::ProgramSpecificInformation section) {
    auto buffer = memory::BufferFactory().CreateBuffer(184, 184);
    const size_t written = parsing::psi::ProgramSpecificInformationWriter::AddToBuffer(section, buffer, 0);
    return HexOf(*buffer->Slice(0, written));
}

// The sections of the stream plan, pointer field first, with the CRC-32/MPEG-2 the writer adds.
TEST(ProgramSpecificInformationBuilderTest, BuildsThePatAndPmtOfOneProgram) {
    const auto pat =
        ProgramSpecificInformationBuilder()
            .WithTableId(TableId::kProgramAssociationTable)
            .WithPatTableElements(
                {ProgramAssociationTableElementBuilder().WithProgramNumber(1).WithProgramMapPacketId(35).Build()})
            .Build();
    EXPECT_EQ(pat.tableHeader.secondAndThirdBits.GetSectionLength(), 13);
    EXPECT_EQ(pat.tableSyntaxSection.tableIdExtension, 1);
    EXPECT_EQ(pat.tableSyntaxSection.GetVersionNumber(), 0);
    EXPECT_TRUE(pat.tableSyntaxSection.GetCurrentNextIndicator());
    EXPECT_EQ(pat.tableSyntaxSection.sectionNumber, 0);
    EXPECT_EQ(pat.tableSyntaxSection.lastSectionNumber, 0);
    EXPECT_EQ(SectionHex(pat),
              "00"
              "00b00d0001c100000001e023"
              "af800f98");

    // PAT elements in a PMT builder are ignored.
    const auto pmt =
        ProgramSpecificInformationBuilder()
            .WithTableId(TableId::kProgramMapTable)
            .WithPatTableElements(
                {ProgramAssociationTableElementBuilder().WithProgramNumber(1).WithProgramMapPacketId(35).Build()})
            .WithPcrSynchronizationPacketId(32)
            .WithPmtElementaryStreamDescriptors({ProgramMapTableElementaryStreamDescriptorBuilder()
                                                     .WithPacketId(32)
                                                     .WithElementaryStream(ElementaryStream::kH264)
                                                     .Build()})
            .Build();
    EXPECT_EQ(pmt.tableHeader.secondAndThirdBits.GetSectionLength(), 18);
    EXPECT_FALSE(pmt.patTableElements);
    EXPECT_EQ(pmt.pmtTableHeader->GetProgramInfoLength(), 0);
    EXPECT_EQ(pmt.pmtElementaryStreamDescriptors->front().GetElementaryStreamInfoLength(), 0);
    EXPECT_EQ(SectionHex(pmt),
              "00"
              "02b0120001c10000e020f0001be020f000"
              "5fb5bf46");
}

TEST(ProgramSpecificInformationBuilderTest, PartBuildersWriteReservedOnesAndCutWideValues) {
    const auto element =
        ProgramAssociationTableElementBuilder().WithProgramNumber(0xFFFF).WithProgramMapPacketId(0xFFFF).Build();
    EXPECT_EQ(element.programNumber, 0xFFFF);
    EXPECT_EQ(element.reservedAndProgramMapPacketId, 0xFFFF);
    EXPECT_EQ(element.GetProgramMapPacketId(), 0x1FFF);
    const auto stream = ProgramMapTableElementaryStreamDescriptorBuilder()
                            .WithPacketId(0x2021)
                            .WithElementaryStream(ElementaryStream::kAdtsAac)
                            .Build();
    EXPECT_EQ(stream.reservedAndPacketId, 0xE021);
    EXPECT_EQ(stream.lengthReservedAndElementaryStreamInfoLength, 0xF000);
    const auto header = ProgramMapTableHeaderBuilder().WithPcrSynchronizationPacketId(33).Build();
    EXPECT_EQ(header.reservedAndPcrSynchronizationPacketId, 0xE021);
    EXPECT_EQ(header.lengthReservedAndProgramInfoLength, 0xF000);

    struct TableCase {
        TableId tableId;
        uint16_t word;  // section length 13
    };
    for (const auto& c : std::vector<TableCase>{{TableId::kProgramAssociationTable, 0xB00D},
                                                {TableId::kProgramMapTable, 0xB00D},
                                                {TableId::kConditionalAccessTable, 0xB00D},
                                                {TableId::kNetworkInformationTransportTable, 0x700D},
                                                {TableId::kNetworkInformationforeignTransportTable, 0x700D},
                                                {TableId::kNetworkInformationLocalTransportTable, 0x700D}}) {
        const auto built =
            ProgramSpecificInformationTableHeaderBuilder().WithTableId(c.tableId).WithSectionLength(13).Build();
        EXPECT_EQ(built.tableId, c.tableId);
        EXPECT_EQ(built.secondAndThirdBits.word, c.word) << c.tableId;
    }
    // 1037 has 10 low bits of 13.
    EXPECT_EQ(ProgramSpecificInformationTableHeaderBuilder()
                  .WithTableId(TableId::kProgramMapTable)
                  .WithSectionLength(1024 + 13)
                  .Build()
                  .secondAndThirdBits.GetSectionLength(),
              13);

    const auto syntax = ProgramSpecificInformationTableSyntaxSectionBuilder().WithTableIdExtension(7).Build();
    EXPECT_EQ(syntax.tableIdExtension, 7);
    EXPECT_EQ(syntax.versionByte, 0xC1);
    EXPECT_EQ(syntax.lastSectionNumber, 0);
    EXPECT_EQ(ProgramSpecificInformationTableSyntaxSectionBuilder()
                  .WithTableIdExtension(7)
                  .WithSectionCount(3)
                  .Build()
                  .lastSectionNumber,
              2);
}

TEST(ProgramSpecificInformationBuilderTest, RefusesMissingFieldsWithTheirTexts) {
    const auto element =
        ProgramAssociationTableElementBuilder().WithProgramNumber(1).WithProgramMapPacketId(35).Build();
    const auto stream = ProgramMapTableElementaryStreamDescriptorBuilder()
                            .WithPacketId(32)
                            .WithElementaryStream(ElementaryStream::kH264)
                            .Build();
    struct Case {
        const char* name;
        std::function<void()> build;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"PAT element without program",
         [] { ProgramAssociationTableElementBuilder().WithProgramMapPacketId(35).Build(); },
         "programNumber_ needs to be set"},
        {"PAT element without PMT PID", [] { ProgramAssociationTableElementBuilder().WithProgramNumber(1).Build(); },
         "programMapPacketId_ needs to be set"},
        {"stream without PID",
         [] {
             ProgramMapTableElementaryStreamDescriptorBuilder().WithElementaryStream(ElementaryStream::kH264).Build();
         },
         "packetId_ needs to be set"},
        {"stream without type", [] { ProgramMapTableElementaryStreamDescriptorBuilder().WithPacketId(32).Build(); },
         "elementaryStream_ needs to be set"},
        {"PMT header without PCR PID", [] { ProgramMapTableHeaderBuilder().Build(); },
         "pcrSynchronizationPacketId_ needs to be set"},
        {"table header without id",
         [] { ProgramSpecificInformationTableHeaderBuilder().WithSectionLength(13).Build(); },
         "tableId_ needs to be set"},
        {"syntax section without extension", [] { ProgramSpecificInformationTableSyntaxSectionBuilder().Build(); },
         "tableIdExtension_ needs to be set"},
        {"section count 0",
         [] {
             ProgramSpecificInformationTableSyntaxSectionBuilder().WithTableIdExtension(1).WithSectionCount(0).Build();
         },
         "sectionCount_ [0] must not be zero"},
        {"section without table id", [] { ProgramSpecificInformationBuilder().Build(); }, "tableId_ needs to be set"},
        {"PAT without elements",
         [] { ProgramSpecificInformationBuilder().WithTableId(TableId::kProgramAssociationTable).Build(); },
         "patTableElements_ needs to be set"},
        {"PAT with no element",
         [] {
             ProgramSpecificInformationBuilder()
                 .WithTableId(TableId::kProgramAssociationTable)
                 .WithPatTableElements({})
                 .Build();
         },
         "patTableElements_ shouldn't be empty"},
        {"PMT without PCR PID",
         [&stream] {
             ProgramSpecificInformationBuilder()
                 .WithTableId(TableId::kProgramMapTable)
                 .WithPmtElementaryStreamDescriptors({stream})
                 .Build();
         },
         "pcrSynchronizationPacketId_ needs to be set"},
        {"PMT without streams",
         [] {
             ProgramSpecificInformationBuilder()
                 .WithTableId(TableId::kProgramMapTable)
                 .WithPcrSynchronizationPacketId(32)
                 .Build();
         },
         "pmtElementaryStreamDescriptors_ needs to be set"},
        {"PMT with no stream",
         [] {
             ProgramSpecificInformationBuilder()
                 .WithTableId(TableId::kProgramMapTable)
                 .WithPcrSynchronizationPacketId(32)
                 .WithPmtElementaryStreamDescriptors({})
                 .Build();
         },
         "pmtElementaryStreamDescriptors_ shouldn't be empty"},
        {"conditional access table",
         [&element] {
             ProgramSpecificInformationBuilder()
                 .WithTableId(TableId::kConditionalAccessTable)
                 .WithPatTableElements({element})
                 .Build();
         },
         "Unsupported table id [kConditionalAccessTable]"},
        {"network information table",
         [] {
             ProgramSpecificInformationBuilder().WithTableId(TableId::kNetworkInformationLocalTransportTable).Build();
         },
         "Unsupported table id [kNetworkInformationLocalTransportTable]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ThrownMessage(c.build), c.message) << c.name;
    }
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
