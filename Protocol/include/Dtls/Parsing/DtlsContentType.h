#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The content type of a DTLS record (RFC 6347, section 4.1; heartbeat: RFC 6520).
enum class DtlsContentType : uint8_t {
    kChangeCipherSpec = 20,
    kAlert = 21,
    kHandshake = 22,
    kApplicationData = 23,
    kHeartbeat = 24,
};

std::ostream& operator<<(std::ostream& stream, const DtlsContentType& type);

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
