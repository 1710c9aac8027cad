#include "Common/Network/BoostTcpStreamFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/System/Checks.h"
#include "Environment/BoostTcpSocket.h"
#include "Network/BoostTcpStream.h"
#include "Network/BoostTcpStreamWithTls.h"

#include <boost/asio/buffer.hpp>

namespace tavrin {
namespace network {
namespace {

constexpr const char* kComponentName = "BoostTcpStreamFactory";

#define TAVRIN_REPORT_TRUST_ERROR(error, action)                                                                   \
    TAVRIN_DEBUG_ASSERT(!(error), "Error [code=" << (error).value() << "-- message=" << (error).message()          \
                                                 << "] occurred on [" << kComponentName << "] while [" << (action) \
                                                 << "]")

}  // namespace

BoostTcpStreamFactory::BoostTcpStreamFactory(std::shared_ptr<const crypto::ITlsContextFactory> tlsContextFactory,
                                             std::optional<std::string> trustedCertificateAuthoritiesPem,
                                             TlsServerVerification serverVerification)
    : tlsContextFactory_(std::move(tlsContextFactory)),
      trustedCertificateAuthoritiesPem_(std::move(trustedCertificateAuthoritiesPem)),
      serverVerification_(serverVerification) {
    if (serverVerification_ != TlsServerVerification::kVerify) {
        TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Warn)
            << "TLS server verification is [" << serverVerification_ << "]: TLS clients accept any server certificate";
    }
}

std::unique_ptr<IBoostSocketStream> BoostTcpStreamFactory::CreateTcpStream(
    environment::BoostTcpSocket&& socket, const TcpSocketOptions& options,
    const std::optional<std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>>& certificateAndKey,
    const boost::asio::any_io_executor& executor) const {
    auto logger = std::make_shared<logging::Logger>("", boost::none, false);
    const TlsHandshakeType type = options.TlsHandshakeType.value_or(TlsHandshakeType::kNone);
    switch (type) {
        case TlsHandshakeType::kNone:
            return std::make_unique<BoostTcpStream>(std::move(logger), std::move(socket), executor);
        case TlsHandshakeType::kTlsAsClient:
        case TlsHandshakeType::kTlsAsServer:
            break;
        default:
            TAVRIN_FAIL("Cannot initialize tcp stream with unknown tls option: [" << type << "]");
    }
    TAVRIN_CHECK(certificateAndKey.has_value() && *certificateAndKey != nullptr,
                 "tlsCertificateAndRsaKey needs to be initialized");
    boost::asio::ssl::context context = tlsContextFactory_->CreateTlsContext(*certificateAndKey);
    if (type == TlsHandshakeType::kTlsAsClient && serverVerification_ == TlsServerVerification::kVerify) {
        boost::system::error_code error;
        if (trustedCertificateAuthoritiesPem_) {
            context.add_certificate_authority(boost::asio::buffer(*trustedCertificateAuthoritiesPem_), error);
            TAVRIN_REPORT_TRUST_ERROR(error, "Adding trusted certificate authorities");
        } else {
            context.set_default_verify_paths(error);
            TAVRIN_REPORT_TRUST_ERROR(error, "Loading the system's trusted certificate authorities");
        }
    }
    const auto role = type == TlsHandshakeType::kTlsAsClient ? boost::asio::ssl::stream_base::client
                                                             : boost::asio::ssl::stream_base::server;
    return std::make_unique<BoostTcpStreamWithTls>(
        std::move(socket), role, std::move(context), std::move(logger), executor, serverVerification_,
        BoostTcpStreamWithTls::kHandshakeTimeLimit,
        type == TlsHandshakeType::kTlsAsClient ? options.TlsServerName : std::nullopt);
}

#undef TAVRIN_REPORT_TRUST_ERROR

}  // namespace network
}  // namespace tavrin
