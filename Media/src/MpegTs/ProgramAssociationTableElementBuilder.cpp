#include "Media/MpegTs/ProgramAssociationTableElementBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

void ProgramAssociationTableElementBuilder::CheckFields() const {
    TAVRIN_CHECK(programNumber_, "programNumber_ needs to be set");
    TAVRIN_CHECK(programMapPacketId_, "programMapPacketId_ needs to be set");
}

parsing::psi::pat::TableElement ProgramAssociationTableElementBuilder::Build() const {
    CheckFields();
    parsing::psi::pat::TableElement element;
    element.programNumber = *programNumber_;
    // Three reserved ones, then the PID.
    element.reservedAndProgramMapPacketId = static_cast<uint16_t>(0xE000 | (*programMapPacketId_ & 0x1FFF));
    return element;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
