#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace network {

// Whether a TLS client checks the server it connected to: its certificate chain against the trusted
// authorities and its certificate naming the server's host name (or the address connected to). kOff
// is for tests against servers without such a certificate; it is logged wherever it takes effect.
enum class TlsServerVerification : uint8_t {
    kVerify = 0,
    kOff = 1,
};

inline std::ostream& operator<<(std::ostream& stream, TlsServerVerification verification) {
    switch (verification) {
        case TlsServerVerification::kVerify:
            return stream << "kVerify";
        case TlsServerVerification::kOff:
            return stream << "kOff";
    }
    return stream << "[Unknown tavrin::network::TlsServerVerification=" << static_cast<unsigned>(verification) << "]";
}

}  // namespace network
}  // namespace tavrin
