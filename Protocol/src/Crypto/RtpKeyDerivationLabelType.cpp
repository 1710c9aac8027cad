/*
 * Prints a key derivation label as text. Labels with a case return from inside the switch; the
 * others are printed by number after it.
 */
#include "Protocol/Crypto/RtpKeyDerivationLabelType.h"

namespace tavrin {
namespace protocol {
namespace crypto {

std::ostream& operator<<(std::ostream& stream, RtpKeyDerivationLabelType label) {
    switch (label) {
        case RtpKeyDerivationLabelType::SrtpEncryption:
            return stream << "SRTP Encryption";
        case RtpKeyDerivationLabelType::SrtpMessageAuthentication:
            return stream << "SRTP Message Auth";
        case RtpKeyDerivationLabelType::SrtpSalting:
            return stream << "SRTP Salting Key";
        case RtpKeyDerivationLabelType::SrtcpEncryption:
            return stream << "SRTCP Encryption";
        case RtpKeyDerivationLabelType::SrtcpMessageAuthentication:
            return stream << "SRTCP Message Auth";
        // Leaves the switch instead of failing, so a label without a case still gives usable
        // output.
        default:
            break;
    }
    // The cast selects the integer output; streaming the label itself would recurse into this
    // operator.
    return stream << "[Unknown tavrin::crypto::RtpKeyDerivationLabelType=" << static_cast<unsigned>(label) << "]";
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
