#include "Media/MpegTs/ProgramSpecificInformationTableHeaderBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

// Network information tables (0x10, 0x11, 0x40) carry a private bit of 1 and no section syntax; every other
// table the reverse (the rule the section reader checks).
bool IsTableHeaderBuilderPrivateTable(parsing::psi::TableId tableId) {
    const auto value = static_cast<uint8_t>(tableId);
    return value == 0x10 || value == 0x11 || value == 0x40;
}

constexpr uint16_t kTableHeaderBuilderSyntaxIndicator = 0x8000;
constexpr uint16_t kTableHeaderBuilderPrivateBit = 0x4000;
constexpr uint16_t kTableHeaderBuilderReservedBits = 0x3000;
constexpr uint16_t kTableHeaderBuilderSectionLengthMask = 0x03FF;

}  // namespace

void ProgramSpecificInformationTableHeaderBuilder::CheckFields() const {
    TAVRIN_CHECK(tableId_, "tableId_ needs to be set");
}

parsing::psi::TableHeader ProgramSpecificInformationTableHeaderBuilder::Build() const {
    CheckFields();
    parsing::psi::TableHeader header;
    header.tableId = *tableId_;
    const uint16_t indicators = IsTableHeaderBuilderPrivateTable(*tableId_) ? kTableHeaderBuilderPrivateBit
                                                                            : kTableHeaderBuilderSyntaxIndicator;
    header.secondAndThirdBits.word =
        static_cast<uint16_t>(indicators | kTableHeaderBuilderReservedBits |
                              (sectionLength_.value_or(0) & kTableHeaderBuilderSectionLengthMask));
    return header;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
