#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

// The table id that opens a PSI section (ISO/IEC 13818-1 table 2-31). Only the PAT and the PMT are
// read and written.
enum class TableId : uint8_t {
    kProgramAssociationTable = 0x00,
    kConditionalAccessTable = 0x01,
    kProgramMapTable = 0x02,
    kNetworkInformationTransportTable = 0x10,
    kNetworkInformationforeignTransportTable = 0x11,
    kNetworkInformationLocalTransportTable = 0x40,
};

std::ostream& operator<<(std::ostream& stream, const TableId& tableId);

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
