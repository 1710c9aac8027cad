#pragma once

#include "Media/MpegTs/Parsing/Psi/TableId.h"

#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

// The three bytes that open every PSI section: the table id and the 16 bits after it as they stand
// on the wire.
struct TableHeader {
    // Bit 15 section syntax indicator, 14 private bit, 13-12 reserved, 11-10 unused, 9-0 section length
    // (the bytes after these 16 bits up to and including the CRC-32).
    struct SecondAndThirdBits {
        uint16_t word = 0;

        bool GetSectionSyntaxIndicator() const { return (word & 0x8000) != 0; }
        bool GetPrivateBit() const { return (word & 0x4000) != 0; }
        uint8_t GetReservedBits() const { return static_cast<uint8_t>((word >> 12) & 0x3); }
        uint8_t GetSectionLengthUnusedBits() const { return static_cast<uint8_t>((word >> 10) & 0x3); }
        uint16_t GetSectionLength() const { return static_cast<uint16_t>(word & 0x3FF); }
    };

    TableId tableId = TableId::kProgramAssociationTable;
    SecondAndThirdBits secondAndThirdBits;
};

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
