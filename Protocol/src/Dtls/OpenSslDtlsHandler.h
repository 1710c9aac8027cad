#pragma once

#include "Common/Crypto/OpenSslTlsCertificateAndRsaKeyUtilities.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Dtls/IOpenSslDtlsHandler.h"

#include <openssl/types.h>

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace protocol {
namespace dtls {

// The DTLS engine on the TLS library: its own context, one SSL object and two memory BIOs. DTLS 1.2
// only, ECDHE with AES-GCM, the peer's certificate required in both roles and judged inside the
// handshake (SRTP profile negotiated, then the installed verifier), so a refused peer gets a fatal
// alert and no keys. The library's retransmission timer follows our initial time-out.
class OpenSslDtlsHandler : public IOpenSslDtlsHandler, public std::enable_shared_from_this<OpenSslDtlsHandler> {
public:
    // Largest DTLS datagram the library writes: room for IPv6, UDP and a TURN channel header below 1280.
    static constexpr long kMtu = 1200;
    static constexpr int kVerifyDepth = 4;
    static constexpr std::chrono::milliseconds kDefaultInitialRetransmissionTimeout{1000};
    static constexpr std::chrono::milliseconds kMaximumRetransmissionTimeout{60000};
    // Most reads of the write BIO per drain, and most writes of one datagram into the read BIO.
    static constexpr int kMaximumBioAttempts = 10;
    // Size asked for one application-data read.
    static constexpr size_t kDataReadSize = 1600;
    static constexpr const char* kCipherList =
        "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256:"
        "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384";
    static constexpr const char* kKeyingMaterialLabel = "EXTRACTOR-dtls_srtp";

    struct OpenSslConnection {
        SSL_CTX* sslContext = nullptr;
        SSL* ssl = nullptr;
        BIO* readBio = nullptr;
        BIO* writeBio = nullptr;
        std::string name;
        bool isServer = true;
    };

    OpenSslDtlsHandler(const std::string& name, const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                       const std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities>& utilities,
                       const std::shared_ptr<logging::Logger>& logger);
    ~OpenSslDtlsHandler() override;

    OpenSslDtlsHandler(const OpenSslDtlsHandler&) = delete;
    OpenSslDtlsHandler& operator=(const OpenSslDtlsHandler&) = delete;

    bool InitializeConnectionAsServer(
        SrtpProfileType profile, const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
        const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
        const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter) override;
    bool InitializeConnectionAsClient(
        SrtpProfileType profile, const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
        const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
        const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter) override;
    bool ShutdownConnection() override;
    bool TrySetInitialRetransmissionTimeout(const std::chrono::milliseconds& timeout) override;
    bool TryGetRetransmissionTimeout(std::chrono::milliseconds* timeout) override;
    bool TryHandleTimeout(memory::Buffer2* output) override;
    bool TryStartHandshake(memory::Buffer2* output) override;
    bool TryHandleHandshakeTraffic(const memory::Buffer2View<const uint8_t*>& input, memory::Buffer2* output) override;
    bool TryHandleDataTraffic(const memory::Buffer2View<const uint8_t*>& input, memory::Buffer2* output) override;
    bool TryGetCertificate(std::shared_ptr<const tavrin::crypto::ITlsCertificate>* certificate) const override;
    bool TryGetPrivateKey(std::shared_ptr<const tavrin::crypto::IRsaKey>* key) const override;
    std::vector<std::string> GetSrtpProfiles() const override;
    std::string GetSelectedSrtpProfile() const override;
    bool IsHandshakeComplete() const override;
    bool HasHandshakeFailed() const override { return hasFailed_; }
    std::string GetHandshakeFailureReason() const override { return failureReason_; }
    bool TryCalculateSrtpKeyingMaterial(memory::Buffer2* keyingMaterial) const override;
    bool IsServer() const override;
    bool TryGetPeerCertificate(std::shared_ptr<const tavrin::crypto::ITlsCertificate>* certificate) const override;
    void SetPeerVerifier(const PeerVerifierType& verifier) override;

    // The PEM text of Diffie-Hellman parameters, parsed and checked; on true the caller owns *parameters.
    static bool TryCreateDiffieHellmanParameter(const std::string& parameter, EVP_PKEY** parameters);

    // "ReturnCode[rc], SSL_get_error[e], Message[...]" for a library result on the SSL object.
    std::string GenerateErrorString(const SSL* ssl, int returnCode) const;

    // Library callbacks; they find the engine in ex-data slot 0 of the SSL object.
    static void StaticSslInfoCallback(const SSL* ssl, int where, int ret);
    static int SslVerifyPeer(int preverifyOk, X509_STORE_CTX* context);
    static unsigned int StaticTimerCallback(SSL* ssl, unsigned int previousMicroseconds);

private:
    bool Initialize(bool isServer, SrtpProfileType profile,
                    const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
                    const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
                    const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter);
    bool SslContextInitialize(OpenSslConnection* connection, SrtpProfileType profile,
                              const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
                              const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
                              const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter);
    bool SslInitialize(OpenSslConnection* connection, void (*const& infoCallback)(const SSL*, int, int));
    bool IsInitialized() const;
    void FreeConnection();

    // One handshake step that must end waiting for the peer.
    bool TryStepHandshakeWaitingForPeer();
    // Replaces *output with everything the write BIO holds.
    bool Read(memory::Buffer2* output);
    bool TryWriteToReadBio(const memory::Buffer2View<const uint8_t*>& input);
    // Marks the connection failed for the reason and puts the alert the library wrote, if any, into *output.
    void TakeFailure(const std::string& reason, memory::Buffer2* output);

    // Inside the handshake, for the peer's leaf certificate: SRTP negotiated and the verifier satisfied.
    bool VerifyPeerCertificate(X509* certificate);
    unsigned int NextRetransmissionTimeout(unsigned int previousMicroseconds) const;

    void HandleError(const SSL* ssl, int returnCode) const;
    static void HandleInitializationError(int returnValue, const std::string& method);
    void SslWhereInfo(const SSL* ssl, int where, unsigned int flag, const std::string& name,
                      const std::string& label) const;

    const std::string name_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities>
        tlsCertificateAndRsaKeyUtilities_;
    const std::shared_ptr<logging::Logger> logger_;
    threading::ThreadAsserter threadAsserter_;
    OpenSslConnection connection_;
    boost::optional<memory::Buffer2> lastReceivedBuffer_;
    boost::optional<memory::Buffer2> lastSentBuffer_;

    std::chrono::milliseconds initialRetransmissionTimeout_{kDefaultInitialRetransmissionTimeout};
    PeerVerifierType peerVerifier_;
    // The verdict on the peer's leaf certificate: the library may ask more than once.
    std::optional<bool> peerVerdict_;
    std::string peerRefusalReason_;
    // Whether the step that completed the handshake wrote the final flight (the server of a full
    // handshake): only that side answers a repeated peer flight after completion.
    bool sentFinalFlight_ = false;
    bool hasFailed_ = false;
    std::string failureReason_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
