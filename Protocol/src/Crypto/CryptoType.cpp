/*
 * Prints which side a key belongs to, local or remote.
 */
#include "Protocol/Crypto/CryptoType.h"

namespace tavrin {
namespace protocol {
namespace crypto {

std::ostream& operator<<(std::ostream& stream, CryptoType type) {
    switch (type) {
        case CryptoType::Local:
            return stream << "local";
        case CryptoType::Remote:
            return stream << "remote";
    }
    // The cast is needed: streaming the value itself would call this operator again without end.
    return stream << "[Unknown tavrin::crypto::CryptoType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
