#include "Media/MpegTs/ProgramSpecificInformationBuilder.h"

#include "Media/MpegTs/ProgramMapTableHeaderBuilder.h"
#include "Media/MpegTs/ProgramSpecificInformationTableHeaderBuilder.h"
#include "Media/MpegTs/ProgramSpecificInformationTableSyntaxSectionBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

using parsing::psi::TableId;

// The transport_stream_id of the PAT and the program_number of the PMT.
constexpr uint16_t kSectionBuilderTableIdExtension = 1;
// The section length counts from after its own field: the syntax section (table id extension, version
// byte, section number, last section number), the body and the CRC-32.
constexpr size_t kSectionBuilderSyntaxSectionSize = 5;
constexpr size_t kSectionBuilderCrcSize = 4;
constexpr size_t kSectionBuilderPatElementSize = 4;
constexpr size_t kSectionBuilderPmtHeaderSize = 4;

}  // namespace

void ProgramSpecificInformationBuilder::CheckFields() const {
    TAVRIN_CHECK(tableId_, "tableId_ needs to be set");
    switch (*tableId_) {
        case TableId::kProgramAssociationTable:
            TAVRIN_CHECK(patTableElements_, "patTableElements_ needs to be set");
            TAVRIN_CHECK(!patTableElements_->empty(), "patTableElements_ shouldn't be empty");
            return;
        case TableId::kProgramMapTable:
            TAVRIN_CHECK(pcrSynchronizationPacketId_, "pcrSynchronizationPacketId_ needs to be set");
            TAVRIN_CHECK(pmtElementaryStreamDescriptors_, "pmtElementaryStreamDescriptors_ needs to be set");
            TAVRIN_CHECK(!pmtElementaryStreamDescriptors_->empty(),
                         "pmtElementaryStreamDescriptors_ shouldn't be empty");
            return;
        default:
            TAVRIN_FAIL("Unsupported table id [" << *tableId_ << "]");
    }
}

parsing::psi::ProgramSpecificInformation ProgramSpecificInformationBuilder::Build() {
    CheckFields();
    parsing::psi::ProgramSpecificInformation section;
    section.tableId = *tableId_;
    section.alignmentBytesCount = 0;
    size_t sectionLength = kSectionBuilderSyntaxSectionSize + kSectionBuilderCrcSize;
    if (*tableId_ == TableId::kProgramAssociationTable) {
        sectionLength += kSectionBuilderPatElementSize * patTableElements_->size();
        section.patTableElements.emplace(patTableElements_->begin(), patTableElements_->end());
        patTableElements_ = boost::none;
    } else {
        sectionLength += kSectionBuilderPmtHeaderSize;
        for (const auto& descriptor : *pmtElementaryStreamDescriptors_) {
            sectionLength +=
                parsing::psi::pmt::ElementaryStreamDescriptor::kSize + descriptor.GetElementaryStreamInfoLength();
        }
        section.pmtTableHeader =
            ProgramMapTableHeaderBuilder().WithPcrSynchronizationPacketId(*pcrSynchronizationPacketId_).Build();
        section.pmtElementaryStreamDescriptors.emplace(pmtElementaryStreamDescriptors_->begin(),
                                                       pmtElementaryStreamDescriptors_->end());
        pmtElementaryStreamDescriptors_ = boost::none;
    }
    section.tableHeader =
        ProgramSpecificInformationTableHeaderBuilder().WithTableId(*tableId_).WithSectionLength(sectionLength).Build();
    section.tableSyntaxSection = ProgramSpecificInformationTableSyntaxSectionBuilder()
                                     .WithTableIdExtension(kSectionBuilderTableIdExtension)
                                     .Build();
    return section;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
