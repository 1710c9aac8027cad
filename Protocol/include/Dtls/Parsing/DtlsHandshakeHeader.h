#pragma once

#include "Common/System/Uint24_t.h"
#include "Protocol/Dtls/Parsing/DtlsHandshakeMessageType.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The 12-byte header of a DTLS handshake message (RFC 6347, section 4.2.2):
//
//   | type (1) | length (3) | message_seq (2) | fragment_offset (3) | fragment_length (3) |
//
// big-endian on the wire, held in host order.
struct DtlsHandshakeHeader {
    static constexpr size_t kSize = 12;

    DtlsHandshakeMessageType messageType = DtlsHandshakeMessageType::kHelloRequest;
    system::Uint24_t length;
    uint16_t messageSequence = 0;
    system::Uint24_t fragmentOffset;
    system::Uint24_t fragmentLength;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
