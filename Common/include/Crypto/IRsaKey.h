#pragma once

#include <cstddef>
#include <string>

namespace tavrin {
namespace crypto {

// An immutable RSA key, in PEM form (the private key) or DER form (its public part). A form the value
// does not hold fails with "Not currently supported".
class IRsaKey {
public:
    virtual ~IRsaKey() = default;

    virtual const std::string& GetPemEncodedString() const = 0;
    virtual const unsigned char* GetDerEncodedBuffer(size_t* length) const = 0;
};

}  // namespace crypto
}  // namespace tavrin
