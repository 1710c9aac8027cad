#include "Media/MpegTs/PacketFactory.h"

#include "Media/MpegTs/Parsing/PacketReader.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

constexpr uint16_t kProgramNumber = 1;
// Syntax indicator 1, private bit 0, reserved bits 11, unused bits 00.
constexpr uint16_t kSectionHeaderBits = 0xB000;
// The section length besides the body: syntax section and CRC-32.
constexpr uint16_t kSectionOverhead = 5 + 4;

parsing::Packet PsiPacket(uint8_t continuityCounter, uint16_t pid) {
    parsing::Packet packet;
    packet.packetType = PacketType::kProgramSpecificInformation;
    packet.header.syncByte = parsing::PacketReader::kSyncByte;
    packet.header.payloadUnitStartIndicator = true;
    packet.header.packetId = static_cast<uint16_t>(pid & 0x1FFF);
    packet.header.adaptationFieldControl = 1;
    packet.header.continuityCounter = static_cast<uint8_t>(continuityCounter & 0xF);
    return packet;
}

parsing::psi::ProgramSpecificInformation Section(parsing::psi::TableId tableId, uint16_t bodyLength) {
    parsing::psi::ProgramSpecificInformation section;
    section.tableId = tableId;
    section.tableHeader.tableId = tableId;
    section.tableHeader.secondAndThirdBits.word =
        static_cast<uint16_t>(kSectionHeaderBits | (kSectionOverhead + bodyLength));
    section.tableSyntaxSection.tableIdExtension = kProgramNumber;
    section.tableSyntaxSection.versionByte = 0xC1;  // version 0, current
    return section;
}

}  // namespace

parsing::Packet PacketFactory::CreatePatPacket(uint8_t continuityCounter, uint16_t programMapPid) {
    parsing::Packet packet = PsiPacket(continuityCounter, 0);
    parsing::psi::ProgramSpecificInformation section = Section(parsing::psi::TableId::kProgramAssociationTable, 4);
    parsing::psi::pat::TableElement element;
    element.programNumber = kProgramNumber;
    element.reservedAndProgramMapPacketId = static_cast<uint16_t>(0xE000 | (programMapPid & 0x1FFF));
    section.patTableElements.emplace(1, element);
    packet.programSpecificInformation = std::move(section);
    return packet;
}

parsing::Packet PacketFactory::CreatePmtPacket(uint8_t continuityCounter, uint16_t programMapPid,
                                               uint16_t elementaryStreamPid,
                                               parsing::psi::pmt::ElementaryStream streamType) {
    return CreatePmtPacket(continuityCounter, programMapPid, {{streamType, elementaryStreamPid}}, elementaryStreamPid);
}

parsing::Packet PacketFactory::CreatePmtPacket(
    uint8_t continuityCounter, uint16_t programMapPid,
    const std::vector<std::pair<parsing::psi::pmt::ElementaryStream, uint16_t>>& streams, uint16_t pcrPid) {
    TAVRIN_CHECK(!streams.empty(), "pmtElementaryStreamDescriptors_ shouldn't be empty");
    parsing::Packet packet = PsiPacket(continuityCounter, programMapPid);
    parsing::psi::ProgramSpecificInformation section =
        Section(parsing::psi::TableId::kProgramMapTable,
                static_cast<uint16_t>(4 + parsing::psi::pmt::ElementaryStreamDescriptor::kSize * streams.size()));
    parsing::psi::pmt::TableHeader header;
    header.reservedAndPcrSynchronizationPacketId = static_cast<uint16_t>(0xE000 | (pcrPid & 0x1FFF));
    header.lengthReservedAndProgramInfoLength = 0xF000;
    section.pmtTableHeader = header;
    section.pmtElementaryStreamDescriptors.emplace();
    for (const auto& stream : streams) {
        parsing::psi::pmt::ElementaryStreamDescriptor entry;
        entry.elementaryStream = stream.first;
        entry.reservedAndPacketId = static_cast<uint16_t>(0xE000 | (stream.second & 0x1FFF));
        entry.lengthReservedAndElementaryStreamInfoLength = 0xF000;
        section.pmtElementaryStreamDescriptors->push_back(entry);
    }
    packet.programSpecificInformation = std::move(section);
    return packet;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
