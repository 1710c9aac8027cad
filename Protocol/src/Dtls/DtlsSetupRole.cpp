/*
 * Prints a DTLS setup role in its lowercase SDP spelling.
 */
#include "Protocol/Dtls/IDtlsMediaDescription.h"

namespace tavrin {
namespace protocol {
namespace dtls {

std::ostream& operator<<(std::ostream& stream, const DtlsSetupRole& role) {
    switch (role) {
        case DtlsSetupRole::kActive:
            return stream << "active";
        case DtlsSetupRole::kPassive:
            return stream << "passive";
        case DtlsSetupRole::kActpass:
            return stream << "actpass";
        case DtlsSetupRole::kHoldconn:
            return stream << "holdconn";
    }
    // Reached only by values outside the enumeration, such as a cast integer. Without a default
    // case, compilers can warn when a new role is not handled above.
    return stream << "[Unknown tavrin::protocol::dtls::DtlsSetupRole=" << static_cast<uint32_t>(role) << "]";
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
