#pragma once

#include "Media/MpegTs/Parsing/Psi/Pat/TableElement.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStreamDescriptor.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ProgramInformation.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/TableHeader.h"
#include "Media/MpegTs/Parsing/Psi/TableHeader.h"
#include "Media/MpegTs/Parsing/Psi/TableId.h"
#include "Media/MpegTs/Parsing/Psi/TableSyntaxSection.h"

#include <cstdint>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

// One PSI section, a PAT or a PMT. The CRC-32 is checked on reading and computed on writing, not kept.
struct ProgramSpecificInformation {
    static constexpr uint8_t kMaxAlignmentBytesCount = 183;

    TableId tableId = TableId::kProgramAssociationTable;
    // The pointer field: filler bytes between it and the table header.
    uint8_t alignmentBytesCount = 0;
    TableHeader tableHeader;
    TableSyntaxSection tableSyntaxSection;
    boost::optional<std::vector<pat::TableElement>> patTableElements;
    boost::optional<pmt::TableHeader> pmtTableHeader;
    boost::optional<pmt::ProgramInformation> pmtProgramInformation;
    boost::optional<std::vector<pmt::ElementaryStreamDescriptor>> pmtElementaryStreamDescriptors;
};

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
