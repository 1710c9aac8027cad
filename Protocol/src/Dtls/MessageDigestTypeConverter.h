#pragma once

#include "Common/Crypto/MessageDigestType.h"

#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {

// The hash-function token of a=fingerprint (RFC 8122), in any case, as a digest type: "md5", "sha-1",
// "sha-224", "sha-256", "sha-384", "sha-512"; "md2" and every other token are unknown.
class MessageDigestTypeConverter {
public:
    static tavrin::crypto::MessageDigestType HashFunctionToMessageDigestType(const std::string& hashFunction);
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
