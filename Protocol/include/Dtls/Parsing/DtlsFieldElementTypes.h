#pragma once

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Element types that name what the bytes of a length-prefixed field are; the readers never decode them.
enum class DtlsClientCertificateType : uint8_t {};
enum class SignatureAndHashAlgorithm : uint16_t {};
// The two-byte SRTPProtectionProfile of RFC 5764, section 4.1.2.
enum class SrtpProtectionProfileType : uint16_t {
    kSrtpAes128CmHmacSha1_80 = 0x0001,
    kSrtpAes128CmHmacSha1_32 = 0x0002,
    kSrtpNullHmacSha1_80 = 0x0005,
    kSrtpNullHmacSha1_32 = 0x0006,
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
