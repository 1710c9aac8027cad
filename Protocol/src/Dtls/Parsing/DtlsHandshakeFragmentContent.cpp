#include "Dtls/Parsing/DtlsHandshakeFragmentContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

void DtlsHandshakeFragmentContent::Print(std::ostream* stream) const {
    *stream << "DtlsHandshakeFragmentContent[MessageType=" << handshakeHeader_.messageType
            << ", Length=" << handshakeHeader_.length << ", MessageSequence=" << handshakeHeader_.messageSequence
            << ", FragmentOffset=" << handshakeHeader_.fragmentOffset
            << ", FragmentLength=" << handshakeHeader_.fragmentLength
            << ", FragmentBuffer Size=" << fragment_.GetTotalSize() << "]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
