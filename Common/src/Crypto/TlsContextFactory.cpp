#include "Crypto/TlsContextFactory.h"

#include "Common/System/Checks.h"

#include <openssl/ssl.h>
#include <boost/asio/buffer.hpp>

namespace tavrin {
namespace crypto {
namespace {

constexpr const char* kComponentName = "TlsContextFactory";

// One report site per step, so that each is throttled on its own.
#define TAVRIN_REPORT_TLS_CONTEXT_ERROR(error, action)                                                             \
    TAVRIN_DEBUG_ASSERT(!(error), "Error [code=" << (error).value() << "-- message=" << (error).message()          \
                                                 << "] occurred on [" << kComponentName << "] while [" << (action) \
                                                 << "]")

}  // namespace

boost::asio::ssl::context TlsContextFactory::CreateTlsContext(
    const std::shared_ptr<const ITlsCertificateAndRsaKey>& certificateAndKey) const {
    TAVRIN_CHECK(certificateAndKey != nullptr, "Certificate and key cannot be null");
    // Lowest and highest protocol version both TLS 1.2.
    boost::asio::ssl::context context(boost::asio::ssl::context::tlsv12);
    SSL_CTX_set_options(context.native_handle(), SSL_OP_NO_TLSv1);

    boost::system::error_code error;
    const std::string& certificate = certificateAndKey->GetTlsCertificate()->GetPemEncodedString();
    context.use_certificate(boost::asio::buffer(certificate), boost::asio::ssl::context::pem, error);
    TAVRIN_REPORT_TLS_CONTEXT_ERROR(error, "Loading TLS certificate");

    error.clear();
    const std::string& key = certificateAndKey->GetRsaKey()->GetPemEncodedString();
    context.use_rsa_private_key(boost::asio::buffer(key), boost::asio::ssl::context::pem, error);
    TAVRIN_REPORT_TLS_CONTEXT_ERROR(error, "Loading Rsa Private Key");
    return context;
}

#undef TAVRIN_REPORT_TLS_CONTEXT_ERROR

}  // namespace crypto
}  // namespace tavrin
