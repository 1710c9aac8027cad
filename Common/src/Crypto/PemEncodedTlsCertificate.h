#pragma once

#include "Common/Crypto/ITlsCertificate.h"
#include "Common/Memory/IBuffer.h"

#include <memory>
#include <string>

namespace tavrin {
namespace crypto {

// A certificate in both forms: the library's PEM text (marker lines included) and its DER bytes.
class PemEncodedTlsCertificate final : public ITlsCertificate {
public:
    PemEncodedTlsCertificate(std::string pem, std::shared_ptr<const memory::DirectPointer> der,
                             MessageDigestType signatureDigest);

    const std::string& GetPemEncodedString() const override { return pem_; }
    const unsigned char* GetDerEncodedBuffer(size_t* length) const override;
    MessageDigestType GetMessageDigestType() const override { return signatureDigest_; }

private:
    const std::string pem_;
    const std::shared_ptr<const memory::DirectPointer> der_;
    const MessageDigestType signatureDigest_;
};

}  // namespace crypto
}  // namespace tavrin
