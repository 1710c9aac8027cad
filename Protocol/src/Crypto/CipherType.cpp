/*
 * Prints the cipher as text, or its number when the value matches none of the cases.
 */
#include "Protocol/Crypto/CipherType.h"

namespace tavrin {
namespace protocol {
namespace crypto {

std::ostream& operator<<(std::ostream& stream, CipherType type) {
    switch (type) {
        case CipherType::AesCounterMode:
            return stream << "AES counter mode";
        case CipherType::AesF8Mode:
            return stream << "AES F8 Mode";
        case CipherType::NullCipher:
            return stream << "null cipher";
    }
    // The switch has no default, so a value outside its cases, such as one made by a cast, ends up
    // here.
    return stream << "[Unknown tavrin::crypto::CipherType=" << static_cast<unsigned>(type) << "]";
}

}  // namespace crypto
}  // namespace protocol
}  // namespace tavrin
