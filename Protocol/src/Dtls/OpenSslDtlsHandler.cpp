/*
 * Runs one DTLS endpoint on OpenSSL without touching a socket: OpenSSL reads from one memory BIO
 * and writes to another, which is drained into the caller's buffer. Initialization has to succeed
 * first; then TryStartHandshake produces a client's first flight, and the caller asks
 * TryGetRetransmissionTimeout how long to wait before calling TryHandleTimeout. OpenSSL calls back
 * for timer, state and certificate events, and the static callbacks find the engine through a
 * pointer stored in the SSL object. A recorded failure blocks starting and retransmitting until
 * the next initialization.
 */
#include "Dtls/OpenSslDtlsHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Common/System/ScopeExit.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

// SSL_set_app_data writes this same slot, so using it on these SSL objects would replace the
// engine pointer the callbacks rely on.
constexpr int kEngineExDataSlot = 0;
constexpr size_t kErrorTextSize = 400;
constexpr int kInfoLabelWidth = 15;
constexpr int kInfoStateLongWidth = 35;
constexpr int kInfoStateWidth = 5;

// Reads, and so empties, the calling thread's error queue of the library.
std::string TakeQueuedLibraryErrors() {
    std::string text;
    char buffer[kErrorTextSize];
    // Errors come out oldest first and are joined with commas. Each text is cut to fit the buffer,
    // terminator included; an empty queue gives an empty string.
    for (unsigned long error = ERR_get_error(); error != 0; error = ERR_get_error()) {
        ERR_error_string_n(error, buffer, sizeof(buffer));
        if (!text.empty()) {
            text += ", ";
        }
        text += buffer;
    }
    return text;
}

// The slot holds a plain pointer without ownership. The engine frees its SSL object in its own
// destructor, so the pointer does not outlive its target.
OpenSslDtlsHandler* EngineOf(const SSL* ssl) {
    return ssl == nullptr ? nullptr : static_cast<OpenSslDtlsHandler*>(SSL_get_ex_data(ssl, kEngineExDataSlot));
}

}  // namespace

OpenSslDtlsHandler::OpenSslDtlsHandler(
    const std::string& name, const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const tavrin::crypto::OpenSslTlsCertificateAndRsaKeyUtilities>& utilities,
    const std::shared_ptr<logging::Logger>& logger)
    : name_(name), bufferFactory_(bufferFactory), tlsCertificateAndRsaKeyUtilities_(utilities), logger_(logger) {}

OpenSslDtlsHandler::~OpenSslDtlsHandler() {
    FreeConnection();
}

bool OpenSslDtlsHandler::InitializeConnectionAsServer(
    SrtpProfileType profile, const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
    const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
    const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "InitializeConnectionAsServer");
    return Initialize(true, profile, certificate, key, diffieHellmanParameter);
}

bool OpenSslDtlsHandler::InitializeConnectionAsClient(
    SrtpProfileType profile, const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
    const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
    const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "InitializeConnectionAsClient");
    return Initialize(false, profile, certificate, key, diffieHellmanParameter);
}

bool OpenSslDtlsHandler::Initialize(bool isServer, SrtpProfileType profile,
                                    const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
                                    const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
                                    const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter) {
    if (IsInitialized()) {
        TAVRIN_DEBUG_ASSERT(false, "Connection is already initialized");
        return false;
    }
    // What a failed attempt left behind goes before a fresh context is made.
    FreeConnection();
    // Name and role are set before the two steps below, which receive the connection;
    // SslInitialize picks the accept or connect state from isServer. The verdict and failure flags
    // are cleared so that an earlier peer's refusal cannot decide this handshake. The verifier and
    // the initial time-out are kept.
    connection_.name = (isServer ? "server " : "client ") + name_;
    connection_.isServer = isServer;
    peerVerdict_.reset();
    sentFinalFlight_ = false;
    hasFailed_ = false;
    failureReason_.clear();
    if (!SslContextInitialize(&connection_, profile, certificate, key, diffieHellmanParameter)) {
        return false;
    }
    // If this fails, the context stays allocated with a null SSL object. IsInitialized then
    // reports false, and the next attempt or the destructor releases the context.
    if (!SslInitialize(&connection_, StaticSslInfoCallback)) {
        return false;
    }
    TAVRIN_LOG(logger_, Debug) << (isServer ? "+ Initialized server." : "+ Initialized client.");
    return true;
}

bool OpenSslDtlsHandler::SslInitialize(OpenSslConnection* connection,
                                       void (*const& infoCallback)(const SSL*, int, int)) {
    connection->ssl = SSL_new(connection->sslContext);
    if (connection->ssl == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot create new SSL*.");
        return false;
    }
    // Once attached, the BIOs go with the SSL object.
    system::ScopeExit freeSsl([connection] {
        SSL_free(connection->ssl);
        connection->ssl = nullptr;
        connection->readBio = nullptr;
        connection->writeBio = nullptr;
    });
    SSL_set_info_callback(connection->ssl, infoCallback);
    // Without this pointer the static callbacks would find no engine: certificate checks would
    // refuse the peer and the timer would use the default time-out.
    SSL_set_ex_data(connection->ssl, kEngineExDataSlot, this);

    connection->readBio = BIO_new(BIO_s_mem());
    if (connection->readBio == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot allocate read bio.");
        return false;
    }
    // Until SSL_set_bio the BIOs belong to this function, so each needs its own guard. Guards run
    // in reverse order of creation, the BIOs first and the SSL object last.
    system::ScopeExit freeReadBio([connection] {
        BIO_free(connection->readBio);
        connection->readBio = nullptr;
    });
    // An empty read BIO asks for a retry instead of signalling the end of the stream.
    BIO_set_mem_eof_return(connection->readBio, -1);

    connection->writeBio = BIO_new(BIO_s_mem());
    if (connection->writeBio == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot allocate write bio.");
        return false;
    }
    system::ScopeExit freeWriteBio([connection] {
        BIO_free(connection->writeBio);
        connection->writeBio = nullptr;
    });
    BIO_set_mem_eof_return(connection->writeBio, -1);

    SSL_set_bio(connection->ssl, connection->readBio, connection->writeBio);
    // SSL_set_bio has handed both BIOs to the SSL object. Leaving these guards armed would free
    // them a second time; from here the guard on the SSL object covers all three.
    freeWriteBio.Dismiss();
    freeReadBio.Dismiss();

    // Memory BIOs know no path MTU: the library fragments to ours.
    SSL_set_options(connection->ssl, SSL_OP_NO_QUERY_MTU);
    // Answers the MTU it set, 0 when it is below the least the library works with.
    if (SSL_set_mtu(connection->ssl, kMtu) <= 0) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: cannot set the MTU [" << kMtu << "].");
        return false;
    }
    DTLS_set_timer_cb(connection->ssl, StaticTimerCallback);
    // The role has to be fixed before the first SSL_do_handshake, which fails on an SSL object
    // with neither state set.
    if (connection->isServer) {
        SSL_set_accept_state(connection->ssl);
    } else {
        SSL_set_connect_state(connection->ssl);
    }
    freeSsl.Dismiss();
    return true;
}

bool OpenSslDtlsHandler::IsInitialized() const {
    return connection_.sslContext != nullptr && connection_.ssl != nullptr && connection_.readBio != nullptr &&
           connection_.writeBio != nullptr;
}

void OpenSslDtlsHandler::FreeConnection() {
    // The BIO pointers are only cleared: SSL_free below releases the BIOs with the SSL object, and
    // freeing them here as well would be a double free. The four pointers end up null, so a
    // repeated call does nothing.
    connection_.writeBio = nullptr;
    connection_.readBio = nullptr;
    if (connection_.ssl != nullptr) {
        SSL_free(connection_.ssl);
        connection_.ssl = nullptr;
    }
    if (connection_.sslContext != nullptr) {
        SSL_CTX_free(connection_.sslContext);
        connection_.sslContext = nullptr;
    }
}

// Releases the connection without writing a closing alert to the peer, and succeeds even when
// nothing was initialized.
bool OpenSslDtlsHandler::ShutdownConnection() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ShutdownConnection");
    FreeConnection();
    return true;
}

bool OpenSslDtlsHandler::TrySetInitialRetransmissionTimeout(const std::chrono::milliseconds& timeout) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!IsInitialized()) {
        TAVRIN_DEBUG_ASSERT(false, "Connection needs to be initialized");
        return false;
    }
    // Zero and negative values become 1 ms, and anything above 60 s becomes 60 s. The lower bound
    // also matters to NextRetransmissionTimeout, where a previous value of 0 means a fresh timer.
    // A timer already running is not changed.
    initialRetransmissionTimeout_ = std::clamp(timeout, std::chrono::milliseconds(1), kMaximumRetransmissionTimeout);
    return true;
}

unsigned int OpenSslDtlsHandler::NextRetransmissionTimeout(unsigned int previousMicroseconds) const {
    const auto maximum = std::chrono::microseconds(kMaximumRetransmissionTimeout).count();
    // OpenSSL passes 0 when it starts the timer for a new flight, and the last duration after an
    // expiry.
    if (previousMicroseconds == 0) {
        return static_cast<unsigned int>(std::chrono::microseconds(initialRetransmissionTimeout_).count());
    }
    // Doubled in 64 bits so that the product cannot wrap before the cap. From 1 s the steps are 2,
    // 4, 8, 16 and 32 s, then 60 s, since 64 s exceeds the maximum.
    return static_cast<unsigned int>(std::min<int64_t>(int64_t{previousMicroseconds} * 2, maximum));
}

unsigned int OpenSslDtlsHandler::StaticTimerCallback(SSL* ssl, unsigned int previousMicroseconds) {
    const OpenSslDtlsHandler* engine = EngineOf(ssl);
    if (engine == nullptr) {
        return static_cast<unsigned int>(std::chrono::microseconds(kDefaultInitialRetransmissionTimeout).count());
    }
    return engine->NextRetransmissionTimeout(previousMicroseconds);
}

bool OpenSslDtlsHandler::TryGetRetransmissionTimeout(std::chrono::milliseconds* timeout) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!IsInitialized()) {
        TAVRIN_DEBUG_ASSERT(false, "Connection needs to be initialized");
        return false;
    }
    timeval remaining{};
    // Zero means no timer is running, and *timeout stays untouched. Otherwise 1 s and 500001 us
    // left, for example, gives 1000 + (500001 + 999) / 1000 = 1501 ms, where truncation would give
    // 1500.
    if (DTLSv1_get_timeout(connection_.ssl, &remaining) == 0) {
        return false;
    }
    // Rounded up: an expiry that comes early would find the library's timer still running.
    *timeout = std::chrono::milliseconds(int64_t{remaining.tv_sec} * 1000 + (int64_t{remaining.tv_usec} + 999) / 1000);
    return true;
}

bool OpenSslDtlsHandler::TryHandleTimeout(memory::Buffer2* output) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!IsInitialized()) {
        TAVRIN_DEBUG_ASSERT(false, "Connection needs to be initialized");
        return false;
    }
    if (hasFailed_) {
        return false;
    }
    // Only the library's own retransmission: the handshake state is never set back.
    const int rc = DTLSv1_handle_timeout(connection_.ssl);
    if (rc < 0) {
        TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: DTLSv1_handle_timeout() returned [" << rc << "].");
        TakeFailure("Retransmissions exhausted", output);
        return false;
    }
    // DTLSv1_handle_timeout returns 0 without writing when the timer has not expired, so a call
    // made too early ends here with an empty drain and false.
    if (!Read(output) || output->GetTotalSize() == 0) {
        return false;
    }
    lastSentBuffer_.emplace(output->CreateShallowCopy());
    return true;
}

// False does not by itself mean failure: a server now waiting for its peer returns it as well.
// HasHandshakeFailed tells whether a failure was recorded.
bool OpenSslDtlsHandler::TryStartHandshake(memory::Buffer2* output) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryStartHandshake");
    if (!IsInitialized()) {
        TAVRIN_DEBUG_ASSERT(false, "Connection needs to be initialized");
        return false;
    }
    if (hasFailed_ || !TryStepHandshakeWaitingForPeer()) {
        return false;
    }
    // A server has nothing to say before the peer's first flight.
    if (!Read(output) || output->GetTotalSize() == 0) {
        return false;
    }
    lastSentBuffer_.emplace(output->CreateShallowCopy());
    return true;
}

bool OpenSslDtlsHandler::TryStepHandshakeWaitingForPeer() {
    const int rc = SSL_do_handshake(connection_.ssl);
    if (rc == 1) {
        TAVRIN_DEBUG_ASSERT(false, "[" << connection_.name
                                       << "] When starting the handshake, SSL_do_handshake is expected not to return "
                                          "1, but instead it returned: "
                                       << GenerateErrorString(connection_.ssl, 1));
        return false;
    }
    const int error = SSL_get_error(connection_.ssl, rc);
    if (error == SSL_ERROR_WANT_READ) {
        return true;
    }
    // Built once and reused, because generating the text can empty the thread's error queue; a
    // second call would then lose the messages.
    const std::string errorText = GenerateErrorString(connection_.ssl, rc);
    TAVRIN_DEBUG_ASSERT(false, "[" << connection_.name
                                   << "] When starting the handshake, SSL_do_handshake should return "
                                      "\"SSL_ERROR_WANT_READ\", but instead it returned: "
                                   << errorText);
    // Recorded so that later TryStartHandshake and TryHandleTimeout calls return false without
    // calling OpenSSL, until an initialization clears the flag.
    hasFailed_ = true;
    failureReason_ = "The handshake could not start: " + errorText;
    return false;
}

bool OpenSslDtlsHandler::IsServer() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "IsServer");
    // This is the role of the latest initialization, kept after a shutdown; before the first one
    // it is true, the field's default.
    return connection_.isServer;
}

bool OpenSslDtlsHandler::TryGetCertificate(std::shared_ptr<const tavrin::crypto::ITlsCertificate>* certificate) const {
    if (connection_.ssl == nullptr) {
        return false;
    }
    // SSL_get_certificate only lends its pointer, so nothing is freed here, unlike the peer
    // certificate below.
    return tlsCertificateAndRsaKeyUtilities_->TryGetCertificate(SSL_get_certificate(connection_.ssl), certificate);
}

bool OpenSslDtlsHandler::TryGetPrivateKey(std::shared_ptr<const tavrin::crypto::IRsaKey>* key) const {
    if (connection_.ssl == nullptr) {
        return false;
    }
    return tlsCertificateAndRsaKeyUtilities_->TryGetPrivateKey(SSL_get_privatekey(connection_.ssl), key);
}

bool OpenSslDtlsHandler::TryGetPeerCertificate(
    std::shared_ptr<const tavrin::crypto::ITlsCertificate>* certificate) const {
    if (connection_.ssl == nullptr) {
        return false;
    }
    // The get1 variant adds a reference, which X509_free drops below whether or not the conversion
    // worked.
    X509* peer = SSL_get1_peer_certificate(connection_.ssl);
    if (peer == nullptr) {
        return false;
    }
    const bool converted = tlsCertificateAndRsaKeyUtilities_->TryGetCertificate(peer, certificate);
    X509_free(peer);
    return converted;
}

// Install the verifier before the handshake: once a verdict is cached, a new one has no effect
// until the next initialization.
void OpenSslDtlsHandler::SetPeerVerifier(const PeerVerifierType& verifier) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "SetPeerVerifier");
    peerVerifier_ = verifier;
}

bool OpenSslDtlsHandler::VerifyPeerCertificate(X509* certificate) {
    // The first answer stands for the whole connection, so the verifier is not run again and the
    // verdict cannot change between callbacks.
    if (peerVerdict_) {
        return *peerVerdict_;
    }
    bool accepted = true;
    std::string reason;
    // By the time a certificate arrives, the hello messages have settled the SRTP profile, so null
    // here means that no media keys could be derived later.
    if (SSL_get_selected_srtp_profile(connection_.ssl) == nullptr) {
        accepted = false;
        reason = "No SRTP protection profile was negotiated";
    } else if (peerVerifier_) {
        std::shared_ptr<const tavrin::crypto::ITlsCertificate> peerCertificate;
        if (!tlsCertificateAndRsaKeyUtilities_->TryGetCertificate(certificate, &peerCertificate)) {
            accepted = false;
            reason = "The certificate of the peer cannot be read";
        } else {
            accepted = peerVerifier_(peerCertificate, &reason);
        }
    }
    peerVerdict_ = accepted;
    if (!accepted) {
        peerRefusalReason_ = reason;
        TAVRIN_LOG(logger_, Warn) << "[" << connection_.name << "] Refusing the peer: " << reason;
    }
    return accepted;
}

int OpenSslDtlsHandler::SslVerifyPeer(int /*preverifyOk*/, X509_STORE_CTX* context) {
    const auto* ssl =
        static_cast<const SSL*>(X509_STORE_CTX_get_ex_data(context, SSL_get_ex_data_X509_STORE_CTX_idx()));
    OpenSslDtlsHandler* engine = EngineOf(ssl);
    if (engine == nullptr) {
        return 0;
    }
    // The chain's own validity does not count (self-signed certificates are the rule); the leaf is
    // judged by the description's fingerprint.
    if (X509_STORE_CTX_get_error_depth(context) != 0) {
        return 1;
    }
    if (engine->VerifyPeerCertificate(X509_STORE_CTX_get_current_cert(context))) {
        return 1;
    }
    // Replaces any earlier chain error, so that the recorded result, from which OpenSSL chooses
    // the alert, is this refusal.
    X509_STORE_CTX_set_error(context, X509_V_ERR_APPLICATION_VERIFICATION);
    return 0;
}

std::string OpenSslDtlsHandler::GenerateErrorString(const SSL* ssl, int returnCode) const {
    // SSL_get_error looks at the error queue, so it has to run before TakeQueuedLibraryErrors
    // empties it. For a completed step the text reads "ReturnCode[1], SSL_get_error[0],
    // Message[SSL_ERROR_NONE]".
    const int error = SSL_get_error(ssl, returnCode);
    std::ostringstream text;
    text << "ReturnCode[" << returnCode << "], SSL_get_error[" << error << "], Message[";
    switch (error) {
        case SSL_ERROR_NONE:
            text << "SSL_ERROR_NONE";
            break;
        case SSL_ERROR_SSL:
            text << "SSL_ERROR_SSL: " << TakeQueuedLibraryErrors();
            break;
        case SSL_ERROR_WANT_READ:
            text << "SSL_ERROR_WANT_READ";
            break;
        case SSL_ERROR_WANT_WRITE:
            text << "SSL_ERROR_WANT_WRITE";
            break;
        case SSL_ERROR_WANT_X509_LOOKUP:
            text << "SSL_ERROR_WANT_X509_LOOKUP";
            break;
        case SSL_ERROR_SYSCALL: {
            text << "SSL_ERROR_SYSCALL: errno[" << std::strerror(errno) << "]";
            const std::string queued = TakeQueuedLibraryErrors();
            if (!queued.empty()) {
                text << ", " << queued;
            }
            break;
        }
        case SSL_ERROR_ZERO_RETURN:
            text << "SSL_ERROR_ZERO_RETURN";
            break;
        case SSL_ERROR_WANT_CONNECT:
            text << "SSL_ERROR_WANT_CONNECT";
            break;
        case SSL_ERROR_WANT_ACCEPT:
            text << "SSL_ERROR_WANT_ACCEPT";
            break;
        default:
            text << "unknown ssl error";
            break;
    }
    text << "]";
    return text.str();
}

void OpenSslDtlsHandler::HandleError(const SSL* ssl, int returnCode) const {
    TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: " << GenerateErrorString(ssl, returnCode));
}

void OpenSslDtlsHandler::HandleInitializationError(int returnValue, const std::string& method) {
    TAVRIN_DEBUG_ASSERT(false, "OpenSsl Error: Method [" << method << "] returned [" << returnValue
                                                         << "] and the following errors were queued up: ["
                                                         << TakeQueuedLibraryErrors() << "]");
}

void OpenSslDtlsHandler::StaticSslInfoCallback(const SSL* ssl, int where, int ret) {
    const OpenSslDtlsHandler* engine = EngineOf(ssl);
    if (engine == nullptr) {
        return;
    }
    if (ret == 0) {
        // The error queue is left to the library call that runs this callback: its caller reads it.
        TAVRIN_DROP_DETAIL() << "OpenSsl Error: ReturnCode[0], SSL_get_error[" << SSL_get_error(ssl, 0) << "], where ["
                             << where << "] on [" << engine->connection_.name << "]";
        return;
    }
    // The where argument is a bit mask: a server's state change is SSL_ST_ACCEPT | SSL_CB_LOOP,
    // which passes the LOOP test and fails the other two. Alerts and exits match none of the three
    // and are not logged here.
    engine->SslWhereInfo(ssl, where, SSL_CB_LOOP, engine->connection_.name, "LOOP");
    engine->SslWhereInfo(ssl, where, SSL_CB_HANDSHAKE_START, engine->connection_.name, "HANDSHAKE START");
    engine->SslWhereInfo(ssl, where, SSL_CB_HANDSHAKE_DONE, engine->connection_.name, "HANDSHAKE DONE");
}

void OpenSslDtlsHandler::SslWhereInfo(const SSL* ssl, int where, unsigned int flag, const std::string& name,
                                      const std::string& label) const {
    if ((static_cast<unsigned int>(where) & flag) == 0) {
        return;
    }
    // setw pads only the next item, so it is repeated for each column; longer texts are not cut.
    TAVRIN_LOG(logger_, Debug) << "+ " << name << ": " << std::setw(kInfoLabelWidth) << label << " - "
                               << std::setw(kInfoStateLongWidth) << SSL_state_string_long(ssl) << " "
                               << " - " << std::setw(kInfoStateWidth) << SSL_state_string(ssl) << " ";
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
