#include "Media/MpegTs/ProgramMapTableElementaryStreamDescriptorBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

void ProgramMapTableElementaryStreamDescriptorBuilder::CheckFields() const {
    TAVRIN_CHECK(packetId_, "packetId_ needs to be set");
    TAVRIN_CHECK(elementaryStream_, "elementaryStream_ needs to be set");
}

parsing::psi::pmt::ElementaryStreamDescriptor ProgramMapTableElementaryStreamDescriptorBuilder::Build() const {
    CheckFields();
    parsing::psi::pmt::ElementaryStreamDescriptor descriptor;
    descriptor.elementaryStream = *elementaryStream_;
    descriptor.reservedAndPacketId = static_cast<uint16_t>(0xE000 | (*packetId_ & 0x1FFF));
    // Four reserved ones, two unused zero bits, ES_info_length 0.
    descriptor.lengthReservedAndElementaryStreamInfoLength = 0xF000;
    return descriptor;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
