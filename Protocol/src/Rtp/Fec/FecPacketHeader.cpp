#include "Protocol/Rtp/Fec/FecPacketHeader.h"

#include <ios>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

std::ostream& operator<<(std::ostream& stream, const FecPacketHeader& header) {
    const std::ios_base::fmtflags saved = stream.flags();
    stream << "Fec Packet Header[Rtp Sequence Number Base=" << std::dec << header.sequenceNumberBase << " (0x"
           << std::hex << header.sequenceNumberBase << std::dec
           << "), Rtp Rollover Sequence Number Base =" << header.rolloverSequenceNumberBase << " (0x" << std::hex
           << header.rolloverSequenceNumberBase << "), "
           << "L0 Mask=" << header.mask << std::dec << ", L0 Protection Length=" << header.protectionLength << "]";
    stream.flags(saved);
    return stream;
}

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
