#pragma once

#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformation.h"
#include "Media/MpegTs/Parsing/Psi/TableHeader.h"
#include "Media/MpegTs/Parsing/Psi/TableSyntaxSection.h"

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

// Reads one PSI section, a PAT or a PMT that fits in one packet and forms a single-section table, and
// checks its CRC-32. Every reader reads from byte 0 of its buffer and, on success, assigns the bytes it
// consumed to *bytesRead; on failure it logs through the debug check and returns nothing.
class ProgramSpecificInformationReader final {
public:
    // The buffer begins with the pointer field; *bytesRead becomes the bytes up to the end of the CRC.
    static boost::optional<ProgramSpecificInformation> TryParse(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                                size_t* bytesRead);
    // The same for a section whose pointer field is at byte offset of the buffer, read to the buffer's
    // end through offsets, without a slice: *bytesRead counts from offset.
    static boost::optional<ProgramSpecificInformation> TryParseAt(const memory::IBuffer& buffer, size_t offset,
                                                                  size_t* bytesRead);

    // The PMT body from its header on; the section length comes from information's table header. Fills
    // the PMT members of information and assigns the body's size to *position.
    static bool TryParseProgramMapTable(const std::shared_ptr<const memory::IBuffer>& buffer,
                                        ProgramSpecificInformation* information, size_t* position);
    // The same for a body at byte offset of a buffer whose bytes end at end; *position counts from offset.
    static bool TryParseProgramMapTableAt(const memory::IBuffer& buffer, size_t offset, size_t end,
                                          ProgramSpecificInformation* information, size_t* position);

    static boost::optional<uint8_t> TryParseTablePointer(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                         size_t* bytesRead);
    // Only the PAT and PMT table ids are read; any other yields nothing without a line.
    static boost::optional<TableHeader> TryParseTableHeader(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                            size_t* bytesRead);
    static bool IsValidSecondAndThirdBits(const TableHeader::SecondAndThirdBits& bits, TableId tableId);
    static boost::optional<TableSyntaxSection> TryParseTableSyntaxSection(
        const std::shared_ptr<const memory::IBuffer>& buffer, size_t* bytesRead);
    static boost::optional<uint32_t> TryParseCrc32(const std::shared_ptr<const memory::IBuffer>& buffer,
                                                   size_t* bytesRead);

private:
    // The readers above at byte offset of a buffer whose bytes end at end.
    static boost::optional<uint8_t> TryParseTablePointerAt(const memory::IBuffer& buffer, size_t offset, size_t end,
                                                           size_t* bytesRead);
    static boost::optional<TableHeader> TryParseTableHeaderAt(const memory::IBuffer& buffer, size_t offset, size_t end,
                                                              size_t* bytesRead);
    static boost::optional<TableSyntaxSection> TryParseTableSyntaxSectionAt(const memory::IBuffer& buffer,
                                                                            size_t offset, size_t end,
                                                                            size_t* bytesRead);
    static boost::optional<uint32_t> TryParseCrc32At(const memory::IBuffer& buffer, size_t offset, size_t end,
                                                     size_t* bytesRead);
};

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
