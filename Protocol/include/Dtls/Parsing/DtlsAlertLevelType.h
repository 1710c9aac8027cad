#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// AlertLevel of RFC 5246, section 7.2.
enum class DtlsAlertLevelType : uint8_t {
    kWarning = 1,
    kFatal = 2,
};

std::ostream& operator<<(std::ostream& stream, const DtlsAlertLevelType& level);

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
