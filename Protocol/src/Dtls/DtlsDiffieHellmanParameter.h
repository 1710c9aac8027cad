#pragma once

#include <openssl/types.h>

#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {

// Diffie-Hellman parameters parsed and checked once, then read by every engine of a handler factory.
class DtlsDiffieHellmanParameter {
public:
    // Throws "Error Creating Diffie Hellman Parameter" when the PEM text is no usable group.
    explicit DtlsDiffieHellmanParameter(const std::string& parameter);
    ~DtlsDiffieHellmanParameter();

    DtlsDiffieHellmanParameter(const DtlsDiffieHellmanParameter&) = delete;
    DtlsDiffieHellmanParameter& operator=(const DtlsDiffieHellmanParameter&) = delete;

    // Never null; owned by this object (a context that keeps it takes a reference of its own).
    EVP_PKEY* GetParameters() const { return diffieHellman_; }

private:
    EVP_PKEY* ConvertToDH(const std::string& parameter) const;

    EVP_PKEY* const diffieHellman_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
