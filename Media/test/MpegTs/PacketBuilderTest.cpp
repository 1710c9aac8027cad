#include "MpegTsTestBytes.h"

#include "Media/MpegTs/AdaptationFieldBuilder.h"
#include "Media/MpegTs/AdaptationFieldHelper.h"
#include "Media/MpegTs/HeaderBuilder.h"
#include "Media/MpegTs/PacketBuilder.h"
#include "Media/MpegTs/PacketFactory.h"
#include "Media/MpegTs/PacketizedElementaryStreamPacketBuilder.h"
#include "Media/MpegTs/PresentationTimestampHelper.h"

#include "CommonTest/ExpectedDebugAssertions.h"

#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

using test::BufferOfHex;
using test::ThrownMessage;

parsing::PacketHeader HeaderOfPid(uint16_t pid) {
    parsing::PacketHeader header;
    header.syncByte = 0x47;
    header.packetId = pid;
    header.adaptationFieldControl = 3;
    return header;
}

std::shared_ptr<const memory::IBuffer> PayloadOfSize(size_t size) {
    return BufferOfHex(std::string(2 * size, '5'));
}

parsing::AdaptationField FieldWithPcr() {
    return AdaptationFieldBuilder()
        .WithProgramClockReference(PresentationTimestampHelper::CreateProgramClockReference(0))
        .Build();
}

parsing::pes::Packet PesHeader() {
    return PacketizedElementaryStreamPacketBuilder().WithStreamId(0xE0).WithPresentationTimestamp(0).Build();
}

TEST(PacketBuilderTest, CountsTheFreeCapacityOfWhatWasSet) {
    parsing::pes::Packet bare;          // the fixed part alone
    parsing::AdaptationField flagOnly;  // PCR flag without a PCR: its bytes are not counted
    flagOnly.header.adaptationFieldLength = 7;
    flagOnly.header.programClockReferenceFlag = true;
    struct Case {
        const char* name;
        boost::optional<parsing::AdaptationField> field;
        boost::optional<parsing::pes::Packet> pes;
        std::vector<size_t> payloads;
        size_t free;
        size_t reports;
    };
    const std::vector<Case> cases = {
        {"header only", boost::none, boost::none, {}, 184, 0},
        {"adaptation field of length 0", parsing::AdaptationField(), boost::none, {}, 183, 0},
        {"adaptation field with a PCR", FieldWithPcr(), boost::none, {}, 176, 0},
        {"PES header with optional header and PTS", boost::none, PesHeader(), {}, 170, 0},
        {"both", FieldWithPcr(), PesHeader(), {}, 162, 0},
        {"PES header without optional header", boost::none, bare, {}, 178, 0},
        {"both and payloads", FieldWithPcr(), PesHeader(), {100, 62}, 0, 0},
        {"PCR flag without a PCR", flagOnly, boost::none, {}, 182, 1},
    };
    for (const auto& c : cases) {
        tavrin::test::ExpectedDebugAssertions expected;
        PacketBuilder builder;
        if (c.field) {
            builder.WithAdaptationField(*c.field);
        }
        if (c.pes) {
            builder.WithPacketizedElementaryStreamPacket(*c.pes);
        }
        for (const size_t size : c.payloads) {
            builder.AddPayload(PayloadOfSize(size));
        }
        EXPECT_EQ(builder.GetPacketFreeCapacity(), c.free) << c.name;
        EXPECT_EQ(expected.CountContaining("The adaptation field has the PCR flag but PCR doesn't present"), c.reports)
            << c.name;
    }
    PacketBuilder full;
    full.WithAdaptationField(FieldWithPcr()).AddPayload(PayloadOfSize(180));
    EXPECT_EQ(ThrownMessage([&full] { full.GetPacketFreeCapacity(); }),
              "The current calculated packet size [192] more than MPEG-TS packet size [188]");
    PacketBuilder oneMore;
    oneMore.AddPayload(PayloadOfSize(185));
    EXPECT_EQ(ThrownMessage([&oneMore] { oneMore.GetPacketFreeCapacity(); }),
              "The current calculated packet size [189] more than MPEG-TS packet size [188]");
}

TEST(PacketBuilderTest, DerivesThePacketTypeFromThePid) {
    const auto section = PacketFactory::CreatePatPacket(0, 35).programSpecificInformation;
    struct Case {
        const char* name;
        uint16_t pid;
        bool withSection;
        boost::optional<PacketType> type;  // none: refused
        std::string message;
    };
    const std::vector<Case> cases = {
        {"PID 0 with a section", 0x0000, true, PacketType::kProgramSpecificInformation, ""},
        {"PID 0 without a section", 0x0000, false, boost::none, "programSpecificInformation_ needs to be set."},
        {"PID 0x11 without a section", 0x0011, false, boost::none, "programSpecificInformation_ needs to be set."},
        {"null PID, payloads added", 0x1FFF, false, PacketType::kNull, ""},
        {"PID 256 with a section", 0x0100, true, PacketType::kProgramSpecificInformation, ""},
        {"PID 256 without a section", 0x0100, false, boost::none, "Unable to get packetType from packetId [256]."},
    };
    for (const auto& c : cases) {
        PacketBuilder builder;
        builder.WithHeader(HeaderOfPid(c.pid))
            .WithAdaptationField(FieldWithPcr())
            .WithPacketizedElementaryStreamPacket(PesHeader())
            .AddPayload(PayloadOfSize(10));
        if (c.withSection) {
            builder.WithProgramSpecificInformation(*section);
        }
        if (!c.type) {
            EXPECT_EQ(ThrownMessage([&builder] { builder.Build(); }), c.message) << c.name;
            continue;
        }
        const parsing::Packet packet = builder.Build();
        EXPECT_EQ(packet.packetType, *c.type) << c.name;
        EXPECT_EQ(packet.header.packetId, c.pid) << c.name;
        // A null or PSI packet holds none of the elementary stream parts.
        EXPECT_FALSE(packet.adaptationField) << c.name;
        EXPECT_FALSE(packet.packetizedElementaryStreamPacket) << c.name;
        EXPECT_FALSE(packet.payloads) << c.name;
        EXPECT_EQ(static_cast<bool>(packet.programSpecificInformation),
                  *c.type == PacketType::kProgramSpecificInformation)
            << c.name;
    }
}

TEST(PacketBuilderTest, ElementaryStreamPacketsKeepTheirPartsInOrder) {
    const auto first = PayloadOfSize(100);
    const auto second = PayloadOfSize(62);
    PacketBuilder builder;
    builder.WithHeader(HeaderOfPid(32))
        .WithPacketType(PacketType::kElementaryStream)
        .WithAdaptationField(FieldWithPcr())
        .WithPacketizedElementaryStreamPacket(PesHeader())
        .WithProgramSpecificInformation(*PacketFactory::CreatePatPacket(0, 35).programSpecificInformation)
        .AddPayload(first)
        .AddPayload(second);
    const parsing::Packet packet = builder.Build();
    EXPECT_EQ(packet.packetType, PacketType::kElementaryStream);
    EXPECT_FALSE(packet.programSpecificInformation);
    ASSERT_TRUE(packet.adaptationField && packet.packetizedElementaryStreamPacket && packet.payloads);
    ASSERT_EQ(packet.payloads->size(), 2u);
    EXPECT_EQ((*packet.payloads)[0], first);  // shared, not copied
    EXPECT_EQ((*packet.payloads)[1], second);
    EXPECT_EQ(test::PacketBytes(packet).size(), 188u);

    EXPECT_EQ(ThrownMessage([] {
                  PacketBuilder().WithHeader(HeaderOfPid(32)).WithPacketType(PacketType::kElementaryStream).Build();
              }),
              "payloads_ must not be empty.");
    EXPECT_EQ(ThrownMessage([] { PacketBuilder().Build(); }), "header_ needs to be set.");
    // A PSI packet built with an adaptation field carries none.
    const auto psi =
        PacketBuilder()
            .WithHeader(HeaderOfPid(0))
            .WithAdaptationField(FieldWithPcr())
            .WithProgramSpecificInformation(*PacketFactory::CreatePatPacket(0, 35).programSpecificInformation)
            .Build();
    EXPECT_FALSE(psi.adaptationField);
}

TEST(AdaptationFieldHelperTest, CountsStuffingAndTestsForAPcr) {
    for (const auto& c : std::vector<std::pair<size_t, size_t>>{{0, 182}, {1, 181}, {100, 82}, {182, 0}}) {
        EXPECT_EQ(AdaptationFieldHelper::CalculateStuffingBytesCount(c.first), c.second) << c.first;
    }
    EXPECT_EQ(ThrownMessage([] { AdaptationFieldHelper::CalculateStuffingBytesCount(183); }),
              "We can't calculate stuffing bytes count because payload size [183] is too high");

    parsing::AdaptationField lengthZero;
    lengthZero.header.programClockReferenceFlag = true;  // no flags byte to hold it
    parsing::AdaptationField flagOnly;
    flagOnly.header.adaptationFieldLength = 7;
    flagOnly.header.programClockReferenceFlag = true;
    parsing::AdaptationField valueOnly;
    valueOnly.header.adaptationFieldLength = 7;
    valueOnly.programClockReference = PresentationTimestampHelper::CreateProgramClockReference(0);
    struct Case {
        const char* name;
        parsing::AdaptationField field;
        bool hasPcr;
        std::string report;
    };
    const std::vector<Case> cases = {
        {"length 0", lengthZero, false, ""},
        {"flag and value", FieldWithPcr(), true, ""},
        {"neither", AdaptationFieldBuilder().Build(), false, ""},
        {"flag without value", flagOnly, false, "The adaptation field has the PCR flag but PCR doesn't present"},
        {"value without flag", valueOnly, false, "The adaptation field hasn't the PCR flag but PCR present"},
    };
    for (const auto& c : cases) {
        tavrin::test::ExpectedDebugAssertions expected;
        EXPECT_EQ(AdaptationFieldHelper::HasProgramClockReference(c.field), c.hasPcr) << c.name;
        EXPECT_EQ(expected.Count(), c.report.empty() ? 0u : 1u) << c.name;
        if (!c.report.empty()) {
            EXPECT_EQ(expected.CountContaining(c.report), 1u) << c.name;
        }
    }
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
