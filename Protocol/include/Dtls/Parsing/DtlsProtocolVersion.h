#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The two version bytes of a record or hello message as they arrived (RFC 6347, section 4.1): 254 255
// for DTLS 1.0, 254 253 for DTLS 1.2. Any bytes are kept.
struct DtlsProtocolVersion {
    uint8_t major = 0;
    uint8_t minor = 0;
};

// "DtlsVersion[-254.-253]": each byte negated, as the version is the one's complement of TLS's.
std::ostream& operator<<(std::ostream& stream, const DtlsProtocolVersion& version);

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
