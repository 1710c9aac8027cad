#include "Http/PocoSslContext.h"

#include "Common/Crypto/OpenSslSystemContext.h"
#include "Common/System/Checks.h"

#include <Poco/Net/RejectCertificateHandler.h>
#include <Poco/Net/SSLManager.h>

#include <openssl/ssl.h>

namespace tavrin {
namespace http {
namespace {

Poco::Net::Context::Params MakeParameters(const std::string& additionalTrustedAuthorities) {
    // The HTTP library's context is often the process's first use of the TLS library.
    crypto::OpenSslSystemContext::KeepLibraryPastProcessExit();
    Poco::Net::Context::Params parameters;
    // Strict also for loopback hosts, which the HTTP library otherwise exempts from the host-name check.
    parameters.verificationMode = Poco::Net::Context::VERIFY_STRICT;
    parameters.verificationDepth = PocoSslContext::kVerificationDepth;
    parameters.loadDefaultCAs = true;
    parameters.caLocation = additionalTrustedAuthorities;
    parameters.cipherList = PocoSslContext::kCipherList;
    return parameters;
}

}  // namespace

PocoSslContext::PocoSslContext() : PocoSslContext(std::string()) {}

PocoSslContext::PocoSslContext(const std::string& additionalTrustedAuthorities)
    : context_(
          new Poco::Net::Context(Poco::Net::Context::TLS_CLIENT_USE, MakeParameters(additionalTrustedAuthorities))) {
    TAVRIN_CHECK(!context_.isNull(), "TLS client context must not be null");
    context_->requireMinimumProtocol(Poco::Net::Context::PROTO_TLSV1_2);
    TAVRIN_CHECK(SSL_CTX_get_min_proto_version(context_->sslContext()) >= TLS1_2_VERSION,
                 "TLS client context accepts protocols older than TLS 1.2");
    Poco::Net::initializeSSL();
    context_->enableSessionCache(true);
    // A certificate that failed verification is refused, never accepted by a prompt or a default.
    Poco::Net::SSLManager::instance().initializeClient(nullptr, new Poco::Net::RejectCertificateHandler(false),
                                                       Poco::Net::Context::Ptr(context_));
}

PocoSslContext::~PocoSslContext() = default;

}  // namespace http
}  // namespace tavrin
