#include "Crypto/DerEncodedRsaKey.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace crypto {

DerEncodedRsaKey::DerEncodedRsaKey(std::shared_ptr<const memory::DirectPointer> der) : der_(std::move(der)) {
    TAVRIN_CHECK(der_ != nullptr, "DER data cannot be null");
}

const std::string& DerEncodedRsaKey::GetPemEncodedString() const {
    TAVRIN_FAIL("Not currently supported");
}

const unsigned char* DerEncodedRsaKey::GetDerEncodedBuffer(size_t* length) const {
    *length = der_->GetLength();
    return der_->GetPointer();
}

}  // namespace crypto
}  // namespace tavrin
