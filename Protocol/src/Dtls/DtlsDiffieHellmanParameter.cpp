/*
 * Turns PEM text into OpenSSL key parameters once and owns them until destruction, leaving the
 * parsing to OpenSslDtlsHandler.
 */
#include "Dtls/DtlsDiffieHellmanParameter.h"

#include "Common/System/Checks.h"
#include "Dtls/OpenSslDtlsHandler.h"

#include <openssl/evp.h>

namespace tavrin {
namespace protocol {
namespace dtls {

DtlsDiffieHellmanParameter::DtlsDiffieHellmanParameter(const std::string& parameter)
    : diffieHellman_(ConvertToDH(parameter)) {}

DtlsDiffieHellmanParameter::~DtlsDiffieHellmanParameter() {
    if (diffieHellman_ != nullptr) {
        EVP_PKEY_free(diffieHellman_);
    }
}

// Runs inside the member initializer, so it must not use any member; if the check throws, no
// object exists and the destructor does not run.
EVP_PKEY* DtlsDiffieHellmanParameter::ConvertToDH(const std::string& parameter) const {
    EVP_PKEY* parameters = nullptr;
    TAVRIN_CHECK(OpenSslDtlsHandler::TryCreateDiffieHellmanParameter(parameter, &parameters),
                 "Error Creating Diffie Hellman Parameter");
    return parameters;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
