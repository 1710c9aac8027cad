#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformationReader.h"
#include "Common/System/InputDropCounter.h"

#include "Media/MpegTs/Parsing/Psi/Mpeg2ChecksumCalculator.h"
#include "Media/MpegTs/Parsing/Psi/Pat/TableElementReader.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStreamDescriptorReader.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/TableHeaderReader.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

namespace {

constexpr size_t kTableHeaderSize = 3;
constexpr size_t kTableSyntaxSectionSize = 5;
constexpr size_t kCrc32Size = 4;
// Syntax section, PMT header, one entry and the CRC-32, besides the program information.
constexpr size_t kMinPmtSectionLengthWithoutProgramInformation = 18;
// Syntax section, PMT header and CRC-32: what the section length counts besides program information
// and entries.
constexpr size_t kPmtSectionOverhead = 13;

// The bytes of a buffer ending at end that lie from offset on.
size_t PsiReaderBytesFrom(size_t offset, size_t end) {
    return end > offset ? end - offset : 0;
}

bool IsSpecialTableId(TableId tableId) {
    return tableId == TableId::kNetworkInformationTransportTable ||
           tableId == TableId::kNetworkInformationforeignTransportTable ||
           tableId == TableId::kNetworkInformationLocalTransportTable;
}

}  // namespace

boost::optional<uint8_t> ProgramSpecificInformationReader::TryParseTablePointer(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* bytesRead) {
    return TryParseTablePointerAt(*buffer, 0, buffer->GetSize(), bytesRead);
}

boost::optional<uint8_t> ProgramSpecificInformationReader::TryParseTablePointerAt(const memory::IBuffer& buffer,
                                                                                  size_t offset, size_t end,
                                                                                  size_t* bytesRead) {
    if (PsiReaderBytesFrom(offset, end) == 0) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size is zero";
        return boost::none;
    }
    const uint8_t pointer = buffer.GetUInt8(offset);
    if (pointer > ProgramSpecificInformation::kMaxAlignmentBytesCount) {
        TAVRIN_DROP_DETAIL() << "Alignment bytes count [" << static_cast<int>(pointer)
                             << "] should be less than or equal to "
                                "kMaxAlignmentBytesCount ["
                             << static_cast<int>(ProgramSpecificInformation::kMaxAlignmentBytesCount) << "]";
        return boost::none;
    }
    *bytesRead = 1;
    return pointer;
}

bool ProgramSpecificInformationReader::IsValidSecondAndThirdBits(const TableHeader::SecondAndThirdBits& bits,
                                                                 TableId tableId) {
    const int reserved = bits.GetReservedBits();
    if (reserved != 3) {
        TAVRIN_DROP_DETAIL() << "Wrong reserved bits [" << reserved << "] should be [" << 3 << "]";
        return false;
    }
    const int unused = bits.GetSectionLengthUnusedBits();
    if (unused != 0) {
        TAVRIN_DROP_DETAIL() << "Wrong section length unused bits [" << unused << "] should be [" << 0 << "]";
        return false;
    }
    const bool special = IsSpecialTableId(tableId);
    const int syntaxIndicator = bits.GetSectionSyntaxIndicator() ? 1 : 0;
    if (syntaxIndicator != (special ? 0 : 1)) {
        TAVRIN_DROP_DETAIL() << "Wrong section syntax indicator [" << syntaxIndicator << "] should be ["
                             << (special ? 0 : 1) << "]";
        return false;
    }
    const int privateBit = bits.GetPrivateBit() ? 1 : 0;
    if (privateBit != (special ? 1 : 0)) {
        TAVRIN_DROP_DETAIL() << "Wrong private bit [" << privateBit << "] should be [" << (special ? 1 : 0) << "]";
        return false;
    }
    return true;
}

boost::optional<TableHeader> ProgramSpecificInformationReader::TryParseTableHeader(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* bytesRead) {
    return TryParseTableHeaderAt(*buffer, 0, buffer->GetSize(), bytesRead);
}

boost::optional<TableHeader> ProgramSpecificInformationReader::TryParseTableHeaderAt(const memory::IBuffer& buffer,
                                                                                     size_t offset, size_t end,
                                                                                     size_t* bytesRead) {
    const size_t size = PsiReaderBytesFrom(offset, end);
    if (size < kTableHeaderSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size << "] isn't big enough for a table header ["
                             << kTableHeaderSize << "]";
        return boost::none;
    }
    TableHeader header;
    header.tableId = static_cast<TableId>(buffer.GetUInt8(offset));
    if (header.tableId != TableId::kProgramAssociationTable && header.tableId != TableId::kProgramMapTable) {
        return boost::none;
    }
    header.secondAndThirdBits.word = buffer.GetUInt16(offset + 1);
    if (!IsValidSecondAndThirdBits(header.secondAndThirdBits, header.tableId)) {
        return boost::none;
    }
    *bytesRead = kTableHeaderSize;
    return header;
}

boost::optional<TableSyntaxSection> ProgramSpecificInformationReader::TryParseTableSyntaxSection(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* bytesRead) {
    return TryParseTableSyntaxSectionAt(*buffer, 0, buffer->GetSize(), bytesRead);
}

boost::optional<TableSyntaxSection> ProgramSpecificInformationReader::TryParseTableSyntaxSectionAt(
    const memory::IBuffer& buffer, size_t offset, size_t end, size_t* bytesRead) {
    const size_t size = PsiReaderBytesFrom(offset, end);
    if (size < kTableSyntaxSectionSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size << "] isn't big enough for a table syntax section ["
                             << kTableSyntaxSectionSize << "]";
        return boost::none;
    }
    TableSyntaxSection section;
    const uint32_t bytes = buffer.GetUInt32(offset);
    section.tableIdExtension = static_cast<uint16_t>(bytes >> 16);
    section.versionByte = static_cast<uint8_t>(bytes >> 8);
    if (section.versionByte < 0xC0) {
        TAVRIN_DROP_DETAIL() << "Wrong reserved bits [" << (section.versionByte >> 6) << "] should be [" << 3 << "]";
        return boost::none;
    }
    section.sectionNumber = static_cast<uint8_t>(bytes);
    section.lastSectionNumber = buffer.GetUInt8(offset + 4);
    if (section.sectionNumber > section.lastSectionNumber) {
        TAVRIN_DROP_DETAIL() << "Current section number [" << static_cast<int>(section.sectionNumber)
                             << "] should be less or equal than the last section "
                                "number ["
                             << static_cast<int>(section.lastSectionNumber) << "]";
        return boost::none;
    }
    *bytesRead = kTableSyntaxSectionSize;
    return section;
}

boost::optional<uint32_t> ProgramSpecificInformationReader::TryParseCrc32(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* bytesRead) {
    return TryParseCrc32At(*buffer, 0, buffer->GetSize(), bytesRead);
}

boost::optional<uint32_t> ProgramSpecificInformationReader::TryParseCrc32At(const memory::IBuffer& buffer,
                                                                            size_t offset, size_t end,
                                                                            size_t* bytesRead) {
    const size_t size = PsiReaderBytesFrom(offset, end);
    if (size < kCrc32Size) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size << "] isn't big enough for a CRC32 checksum ["
                             << kCrc32Size << "]";
        return boost::none;
    }
    *bytesRead = kCrc32Size;
    return buffer.GetUInt32(offset);
}

bool ProgramSpecificInformationReader::TryParseProgramMapTable(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                               ProgramSpecificInformation* information,
                                                               size_t* position) {
    return TryParseProgramMapTableAt(*buffer, 0, buffer->GetSize(), information, position);
}

bool ProgramSpecificInformationReader::TryParseProgramMapTableAt(const memory::IBuffer& buffer, size_t offset,
                                                                 size_t end, ProgramSpecificInformation* information,
                                                                 size_t* position) {
    size_t read = 0;
    const boost::optional<pmt::TableHeader> header = pmt::TableHeaderReader::TryParseAt(buffer, offset, end, &read);
    if (!header) {
        return false;
    }
    information->pmtTableHeader = header;
    const size_t headerSize = read;
    const size_t programInfoLength = header->GetProgramInfoLength();
    const size_t sectionLength = information->tableHeader.secondAndThirdBits.GetSectionLength();
    const size_t minPmtSectionLength = kMinPmtSectionLengthWithoutProgramInformation + programInfoLength;
    // Checked before the program information is walked, so that the walk stays within the section.
    if (sectionLength < minPmtSectionLength) {
        TAVRIN_DROP_DETAIL() << "Wrong section length [" << sectionLength
                             << "], it should be larger than minPmtSectionLength [" << minPmtSectionLength << "]";
        return false;
    }
    if (programInfoLength != 0) {
        information->pmtProgramInformation =
            pmt::ProgramInformation::TryCreateAt(buffer, offset + headerSize, end, programInfoLength);
    }
    size_t remaining = sectionLength - programInfoLength - kPmtSectionOverhead;
    size_t current = headerSize + programInfoLength;
    ProgramSpecificInformation::PmtElementaryStreamDescriptors descriptors;
    while (remaining != 0) {
        if (remaining < pmt::ElementaryStreamDescriptor::kSize) {
            TAVRIN_DROP_DETAIL() << "Wrong elementary stream descriptors size [" << remaining
                                 << "], it should be more than or equal to "
                                    "sizeof(pmt::ElementaryStreamDescriptor) ["
                                 << pmt::ElementaryStreamDescriptor::kSize << "]";
            return false;
        }
        const boost::optional<pmt::ElementaryStreamDescriptor> descriptor =
            pmt::ElementaryStreamDescriptorReader::TryParseAt(buffer, offset + current, end, &read);
        if (!descriptor) {
            return false;
        }
        const size_t wireLength = read + descriptor->GetElementaryStreamInfoLength();
        if (wireLength > remaining) {
            TAVRIN_DROP_DETAIL() << "Elementary stream descriptor of [" << wireLength
                                 << "] bytes runs past the section's [" << remaining << "] remaining bytes";
            return false;
        }
        descriptors.push_back(*descriptor);
        current += wireLength;
        remaining -= wireLength;
    }
    // GCC 12 takes the move of the inline list for a read past its inline buffer, which it is not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    information->pmtElementaryStreamDescriptors = std::move(descriptors);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    *position = current;
    return true;
}

boost::optional<ProgramSpecificInformation> ProgramSpecificInformationReader::TryParse(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* bytesRead) {
    return TryParseAt(*buffer, 0, bytesRead);
}

boost::optional<ProgramSpecificInformation> ProgramSpecificInformationReader::TryParseAt(const memory::IBuffer& buffer,
                                                                                         size_t start,
                                                                                         size_t* bytesRead) {
    // Every offset below counts from start; the section's bytes end where the buffer's do.
    const size_t end = buffer.GetSize();
    size_t read = 0;
    const boost::optional<uint8_t> pointer = TryParseTablePointerAt(buffer, start, end, &read);
    if (!pointer) {
        return boost::none;
    }
    const size_t headerOffset = 1 + *pointer;
    const boost::optional<TableHeader> header = TryParseTableHeaderAt(buffer, start + headerOffset, end, &read);
    if (!header) {
        return boost::none;
    }
    ProgramSpecificInformation information;
    information.tableId = header->tableId;
    information.tableHeader = *header;
    information.alignmentBytesCount = *pointer;
    const boost::optional<TableSyntaxSection> syntax =
        TryParseTableSyntaxSectionAt(buffer, start + headerOffset + kTableHeaderSize, end, &read);
    if (!syntax) {
        return boost::none;
    }
    information.tableSyntaxSection = *syntax;
    if (syntax->sectionNumber != syntax->lastSectionNumber) {
        TAVRIN_DROP_DETAIL() << "Program specific information sections count ["
                             << (syntax->lastSectionNumber - syntax->sectionNumber + 1)
                             << "] present but at the moment we support only 1 section per a control "
                                "packet";
        return boost::none;
    }
    const size_t bodyOffset = headerOffset + kTableHeaderSize + kTableSyntaxSectionSize;
    size_t bodyEnd = bodyOffset;
    switch (header->tableId) {
        case TableId::kProgramMapTable: {
            size_t bodySize = 0;
            if (!TryParseProgramMapTableAt(buffer, start + bodyOffset, end, &information, &bodySize)) {
                return boost::none;
            }
            bodyEnd += bodySize;
            break;
        }
        case TableId::kProgramAssociationTable: {
            const boost::optional<pat::TableElement> element =
                pat::TableElementReader::TryParseAt(buffer, start + bodyOffset, end, &read);
            if (!element) {
                return boost::none;
            }
            information.patTableElements.emplace(1, *element);
            bodyEnd += read;
            break;
        }
        default:
            TAVRIN_DROP_DETAIL() << "Unexpected table id [" << header->tableId << "]";
            return boost::none;
    }
    const size_t size = PsiReaderBytesFrom(start, end);
    if (bodyEnd > size) {
        TAVRIN_DROP_DETAIL() << "Section of [" << bodyEnd - headerOffset << "] bytes runs past the [" << size
                             << "]-byte payload";
        return boost::none;
    }
    uint32_t computed = Mpeg2ChecksumCalculator::kInitialValue;
    Mpeg2ChecksumCalculator().UpdateCrc32(&computed, buffer, start + headerOffset, bodyEnd - headerOffset);
    const boost::optional<uint32_t> stored = TryParseCrc32At(buffer, start + bodyEnd, end, &read);
    if (!stored) {
        return boost::none;
    }
    if (*stored != computed) {
        TAVRIN_DROP_DETAIL() << "Wrong CRC32 checksum [" << *stored << "] should be [" << computed << "]";
        return boost::none;
    }
    *bytesRead = bodyEnd + kCrc32Size;
    return information;
}

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
