#include "DigestToken/DigestTokenDecodeResult.h"

namespace tavrin {
namespace sdk {
namespace digesttoken {

std::ostream& operator<<(std::ostream& stream, const DigestTokenDecodeResult& result) {
    switch (result) {
        case DigestTokenDecodeResult::kDecoded:
            return stream << "kDecoded";
        case DigestTokenDecodeResult::kBadToken:
            return stream << "kBadToken";
        case DigestTokenDecodeResult::kNotADigestToken:
            return stream << "kNotADigestToken";
    }
    return stream << "[Unknown tavrin::digesttoken::DigestTokenDecodeResult="
                  << static_cast<uint32_t>(static_cast<int32_t>(result)) << "]";
}

}  // namespace digesttoken
}  // namespace sdk
}  // namespace tavrin
