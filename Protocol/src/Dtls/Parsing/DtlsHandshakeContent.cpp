#include "Dtls/Parsing/DtlsHandshakeContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

void DtlsHandshakeContent::Print(std::ostream* stream) const {
    *stream << "DtlsHandshakeContent[MessageType=" << handshakeHeader_.messageType
            << ", Length=" << handshakeHeader_.length << ", MessageSequence=" << handshakeHeader_.messageSequence
            << ", FragmentOffset=" << handshakeHeader_.fragmentOffset
            << ", FragmentLength=" << handshakeHeader_.fragmentLength << ", " << *handshakeTypeReader_ << "]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
