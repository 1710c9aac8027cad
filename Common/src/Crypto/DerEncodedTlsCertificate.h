#pragma once

#include "Common/Crypto/ITlsCertificate.h"
#include "Common/Memory/IBuffer.h"

#include <memory>

namespace tavrin {
namespace crypto {

// A certificate in DER form only; asking it for PEM fails with "Not currently supported".
class DerEncodedTlsCertificate final : public ITlsCertificate {
public:
    DerEncodedTlsCertificate(std::shared_ptr<const memory::DirectPointer> der, MessageDigestType signatureDigest);

    const std::string& GetPemEncodedString() const override;
    const unsigned char* GetDerEncodedBuffer(size_t* length) const override;
    MessageDigestType GetMessageDigestType() const override { return signatureDigest_; }

private:
    const std::shared_ptr<const memory::DirectPointer> der_;
    const MessageDigestType signatureDigest_;
};

}  // namespace crypto
}  // namespace tavrin
