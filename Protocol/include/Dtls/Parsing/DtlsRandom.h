#pragma once

#include "Common/Memory/Buffer2.h"

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The 32-byte hello random (RFC 5246, section 7.4.1.2): a time in seconds since 1970 and 28 bytes,
// which share the received datagram's storage.
struct DtlsRandom {
    uint32_t gmtUnixTime = 0;
    memory::Buffer2 randomBytes;
};

// "DtlsRandom[GmtUnixTime=1970-01-01T00:00:00.000000Z, RandomBytes=AB CD ...]"
std::ostream& operator<<(std::ostream& stream, const DtlsRandom& random);

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
