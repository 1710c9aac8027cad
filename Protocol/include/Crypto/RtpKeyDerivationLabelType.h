#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace crypto {

// The key derivation labels of RFC 3711 section 4.3.1; the value is the label byte.
enum class RtpKeyDerivationLabelType : uint8_t {
    SrtpEncryption = 0,
    SrtpMessageAuthentication = 1,
    SrtpSalting = 2,
    SrtcpEncryption = 3,
    SrtcpMessageAuthentication = 4,
    SrtcpSalting = 5,
};

// The number of labels; every label is below it.
constexpr size_t kRtpKeyDerivationLabelCount = 6;

// True for the SRTCP labels (3 to 5).
constexpr bool IsSrtcpLabel(RtpKeyDerivationLabelType label) {
    return label >= RtpKeyDerivationLabelType::SrtcpEncryption;
}

// "SRTP Encryption", "SRTP Message Auth", "SRTP Salting Key", "SRTCP Encryption", "SRTCP Message Auth";
// any other value, the SRTCP salting label included, as
// "[Unknown tavrin::crypto::RtpKeyDerivationLabelType=<n>]".
std::ostream& operator<<(std::ostream& stream, RtpKeyDerivationLabelType label);

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
