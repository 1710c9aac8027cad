#include "Dtls/Parsing/DtlsPlaintextMessage.h"

#include "Dtls/Parsing/DtlsHandshakeContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsPlaintextMessage::TryGetHandshakeMessageType(DtlsHandshakeMessageType* type) const {
    const auto* handshake = dynamic_cast<const DtlsHandshakeContent*>(content_.get());
    if (handshake == nullptr) {
        return false;
    }
    *type = handshake->GetHandshakeHeader().messageType;
    return true;
}

void DtlsPlaintextMessage::Print(std::ostream* stream) const {
    *stream << "DtlsPlaintextMessage[" << *header_ << ", " << *content_ << "]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
