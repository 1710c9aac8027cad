#include "Media/MpegTs/ProgramMapTableHeaderBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

void ProgramMapTableHeaderBuilder::CheckFields() const {
    TAVRIN_CHECK(pcrSynchronizationPacketId_, "pcrSynchronizationPacketId_ needs to be set");
}

parsing::psi::pmt::TableHeader ProgramMapTableHeaderBuilder::Build() const {
    CheckFields();
    parsing::psi::pmt::TableHeader header;
    header.reservedAndPcrSynchronizationPacketId =
        static_cast<uint16_t>(0xE000 | (*pcrSynchronizationPacketId_ & 0x1FFF));
    // Four reserved ones, two unused zero bits, program_info_length 0.
    header.lengthReservedAndProgramInfoLength = 0xF000;
    return header;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
