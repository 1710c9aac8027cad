#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformationWriter.h"

#include "Media/MpegTs/Parsing/Psi/Mpeg2ChecksumCalculator.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

size_t ProgramSpecificInformationWriter::AddToBuffer(const ProgramSpecificInformation& information,
                                                     const std::shared_ptr<memory::Buffer>& buffer, size_t offset) {
    const size_t filler = information.alignmentBytesCount;
    buffer->SetBytesAsIntegralType<uint8_t>(offset, static_cast<uint8_t>(filler));
    for (size_t i = 1; i <= filler; ++i) {
        buffer->SetBytesAsIntegralType<uint8_t>(offset + i, 0xFF);
    }
    const size_t header = offset + 1 + filler;
    buffer->SetBytesAsIntegralType<uint8_t>(header, static_cast<uint8_t>(information.tableHeader.tableId));
    buffer->SetBytesAsIntegralType<uint16_t>(header + 1, information.tableHeader.secondAndThirdBits.word);
    const TableSyntaxSection& syntax = information.tableSyntaxSection;
    buffer->SetBytesAsIntegralType<uint16_t>(header + 3, syntax.tableIdExtension);
    buffer->SetBytesAsIntegralType<uint8_t>(header + 5, syntax.versionByte);
    buffer->SetBytesAsIntegralType<uint8_t>(header + 6, syntax.sectionNumber);
    buffer->SetBytesAsIntegralType<uint8_t>(header + 7, syntax.lastSectionNumber);
    size_t end = header + 8;
    switch (information.tableId) {
        case TableId::kProgramMapTable: {
            const pmt::TableHeader pmtHeader = information.pmtTableHeader.value_or(pmt::TableHeader());
            buffer->SetBytesAsIntegralType<uint16_t>(end, pmtHeader.reservedAndPcrSynchronizationPacketId);
            buffer->SetBytesAsIntegralType<uint16_t>(end + 2, pmtHeader.lengthReservedAndProgramInfoLength);
            end += 4;
            if (information.pmtElementaryStreamDescriptors) {
                for (const auto& entry : *information.pmtElementaryStreamDescriptors) {
                    buffer->SetBytesAsIntegralType<uint8_t>(end, static_cast<uint8_t>(entry.elementaryStream));
                    buffer->SetBytesAsIntegralType<uint16_t>(end + 1, entry.reservedAndPacketId);
                    buffer->SetBytesAsIntegralType<uint16_t>(end + 3,
                                                             entry.lengthReservedAndElementaryStreamInfoLength);
                    end += pmt::ElementaryStreamDescriptor::kSize;
                }
            }
            break;
        }
        case TableId::kProgramAssociationTable:
            if (information.patTableElements) {
                for (const auto& element : *information.patTableElements) {
                    buffer->SetBytesAsIntegralType<uint16_t>(end, element.programNumber);
                    buffer->SetBytesAsIntegralType<uint16_t>(end + 2, element.reservedAndProgramMapPacketId);
                    end += 4;
                }
            }
            break;
        default:
            TAVRIN_FAIL("Unexpected table id [" << information.tableId << "], we support only PAT and PMT");
    }
    uint32_t crc = Mpeg2ChecksumCalculator::kInitialValue;
    Mpeg2ChecksumCalculator().UpdateCrc32(&crc, buffer->Slice(header, end - header));
    buffer->SetBytesAsIntegralType<uint32_t>(end, crc);
    return end + 4 - offset;
}

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
