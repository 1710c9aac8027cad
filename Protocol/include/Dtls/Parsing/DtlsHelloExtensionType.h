#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A hello extension type as sent; three have names.
enum class DtlsHelloExtensionType : uint16_t {
    kEcPointFormats = 11,
    kUseSrtp = 14,
    kRenegotiationInfo = 65281,
};

std::ostream& operator<<(std::ostream& stream, const DtlsHelloExtensionType& type);

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
