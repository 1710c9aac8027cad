#pragma once

#include "Common/Crypto/IRsaKey.h"
#include "Common/Memory/IBuffer.h"

#include <memory>

namespace tavrin {
namespace crypto {

// A key in DER form only (as made from a live connection: the public part, SubjectPublicKeyInfo).
class DerEncodedRsaKey final : public IRsaKey {
public:
    explicit DerEncodedRsaKey(std::shared_ptr<const memory::DirectPointer> der);

    const std::string& GetPemEncodedString() const override;
    const unsigned char* GetDerEncodedBuffer(size_t* length) const override;

private:
    const std::shared_ptr<const memory::DirectPointer> der_;
};

}  // namespace crypto
}  // namespace tavrin
