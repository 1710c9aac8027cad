#pragma once

#include "Media/MpegTs/Parsing/Psi/Pat/TableElement.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ElementaryStreamDescriptor.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/ProgramInformation.h"
#include "Media/MpegTs/Parsing/Psi/Pmt/TableHeader.h"
#include "Media/MpegTs/Parsing/Psi/TableHeader.h"
#include "Media/MpegTs/Parsing/Psi/TableId.h"
#include "Media/MpegTs/Parsing/Psi/TableSyntaxSection.h"

#include <boost/container/small_vector.hpp>
#include <boost/optional.hpp>
#include <cstdint>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace psi {

// GCC 12 takes the moves of the inline lists below for reads past their inline buffer, which they are not.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif

// One PSI section, a PAT or a PMT. The CRC-32 is checked on reading and computed on writing, not kept.
struct ProgramSpecificInformation {
    static constexpr uint8_t kMaxAlignmentBytesCount = 183;

    // Kept inline: a PAT lists one program and a PMT a few streams, so that reading one allocates nothing.
    using PatTableElements = boost::container::small_vector<pat::TableElement, 4>;
    using PmtElementaryStreamDescriptors = boost::container::small_vector<pmt::ElementaryStreamDescriptor, 4>;

    TableId tableId = TableId::kProgramAssociationTable;
    // The pointer field: filler bytes between it and the table header.
    uint8_t alignmentBytesCount = 0;
    TableHeader tableHeader;
    TableSyntaxSection tableSyntaxSection;
    boost::optional<PatTableElements> patTableElements;
    boost::optional<pmt::TableHeader> pmtTableHeader;
    boost::optional<pmt::ProgramInformation> pmtProgramInformation;
    boost::optional<PmtElementaryStreamDescriptors> pmtElementaryStreamDescriptors;
};

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

}  // namespace psi
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
