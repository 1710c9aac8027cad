#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Stun/Parsing/StunTypes.h"

namespace tavrin {
namespace protocol {
namespace stun {

// Reads the plain shape of a Data indication (RFC 5766, section 10.4) in place, without building a
// message: the header, then XOR-PEER-ADDRESS and DATA once each, in any order, besides them only
// SOFTWARE and FINGERPRINT (as coturn sends them; the fingerprint is not checked, as on the full
// path). Anything else (another message, another attribute, a repeated or malformed one, a length
// field that does not end where the datagram does) answers false, and the datagram goes through the
// full reader, which judges and reports it as it does every message.
class TurnDataIndicationReader {
public:
    // The DATA is a shallow slice of the datagram's buffer. False leaves both outputs untouched.
    static bool TryRead(const memory::Buffer2& datagram, parsing::StunMappedAddress* peer, memory::Buffer2* data);
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
