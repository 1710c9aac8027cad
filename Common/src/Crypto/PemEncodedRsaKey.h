#pragma once

#include "Common/Crypto/IRsaKey.h"

#include <string>

namespace tavrin {
namespace crypto {

// The private key as unencrypted PEM text only; asking it for DER fails with "Not currently supported".
class PemEncodedRsaKey final : public IRsaKey {
public:
    explicit PemEncodedRsaKey(std::string pem) : pem_(std::move(pem)) {}
    ~PemEncodedRsaKey() override;

    const std::string& GetPemEncodedString() const override { return pem_; }
    const unsigned char* GetDerEncodedBuffer(size_t* length) const override;

private:
    std::string pem_;
};

}  // namespace crypto
}  // namespace tavrin
