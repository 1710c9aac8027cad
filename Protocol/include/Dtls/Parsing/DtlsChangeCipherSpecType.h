#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The one value of a change cipher spec message (RFC 5246, section 7.1).
enum class DtlsChangeCipherSpecType : uint8_t {
    kChangeCipherSpec = 1,
};

std::ostream& operator<<(std::ostream& stream, const DtlsChangeCipherSpecType& type);

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
