#include "Media/MpegTs/ProgramSpecificInformationTableSyntaxSectionBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

// Reserved bits 11, version number 0, current_next_indicator 1.
constexpr uint8_t kSyntaxSectionBuilderVersionByte = 0xC1;

}  // namespace

void ProgramSpecificInformationTableSyntaxSectionBuilder::CheckFields() const {
    TAVRIN_CHECK(tableIdExtension_, "tableIdExtension_ needs to be set");
    TAVRIN_CHECK(!sectionCount_ || *sectionCount_ != 0,
                 "sectionCount_ [" << static_cast<int>(sectionCount_.value_or(0)) << "] must not be zero");
}

parsing::psi::TableSyntaxSection ProgramSpecificInformationTableSyntaxSectionBuilder::Build() const {
    CheckFields();
    parsing::psi::TableSyntaxSection section;
    section.tableIdExtension = *tableIdExtension_;
    section.versionByte = kSyntaxSectionBuilderVersionByte;
    section.sectionNumber = 0;
    // The first of sectionCount_ sections; a single one without a count.
    section.lastSectionNumber = static_cast<uint8_t>(sectionCount_.value_or(1) - 1);
    return section;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
