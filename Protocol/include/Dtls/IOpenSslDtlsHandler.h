#pragma once

#include "Common/Crypto/IRsaKey.h"
#include "Common/Crypto/ITlsCertificate.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Dtls/SrtpProfileType.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {

class DtlsDiffieHellmanParameter;

// The DTLS engine of one sender/receiver address pair: one connection of the TLS library on memory
// buffers. It never touches a socket: received datagrams go in as views, and what the library has to
// send comes out as a buffer for the caller to send. The caller times retransmissions: it asks for
// the time left and tells the engine when it has passed. Used from one thread.
class IOpenSslDtlsHandler {
public:
    // Judges the certificate the peer presents, inside the handshake. False, with a reason, ends the
    // handshake with a fatal alert to the peer.
    using PeerVerifierType = std::function<bool(
        const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate, std::string* reason)>;

    virtual ~IOpenSslDtlsHandler() = default;

    // Set up once, in the server or the client role, offering the one SRTP profile.
    virtual bool InitializeConnectionAsServer(
        SrtpProfileType profile, const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
        const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
        const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter) = 0;
    virtual bool InitializeConnectionAsClient(
        SrtpProfileType profile, const std::shared_ptr<const tavrin::crypto::ITlsCertificate>& certificate,
        const std::shared_ptr<const tavrin::crypto::IRsaKey>& key,
        const std::shared_ptr<DtlsDiffieHellmanParameter>& diffieHellmanParameter) = 0;
    // Frees the library objects; always true.
    virtual bool ShutdownConnection() = 0;

    // The first retransmission waits this long; each further one twice as long as the one before.
    virtual bool TrySetInitialRetransmissionTimeout(const std::chrono::milliseconds& timeout) = 0;
    // The time left until the next retransmission, rounded up to whole milliseconds; false when no
    // retransmission is pending.
    virtual bool TryGetRetransmissionTimeout(std::chrono::milliseconds* timeout) = 0;
    // After the time-out has passed: true with the flight sent again in *output.
    virtual bool TryHandleTimeout(memory::Buffer2* output) = 0;
    // True with the first flight in *output; a server has nothing to send before it has received.
    virtual bool TryStartHandshake(memory::Buffer2* output) = 0;
    // One received datagram; on true *output holds what to send back, possibly nothing. On false
    // *output is sent only when the handshake has failed for good: it then holds the alert.
    virtual bool TryHandleHandshakeTraffic(const memory::Buffer2View<const uint8_t*>& input,
                                           memory::Buffer2* output) = 0;
    // One datagram of application records after the handshake; on true *output holds the plaintext.
    virtual bool TryHandleDataTraffic(const memory::Buffer2View<const uint8_t*>& input, memory::Buffer2* output) = 0;

    // The local certificate and key of the connection.
    virtual bool TryGetCertificate(std::shared_ptr<const tavrin::crypto::ITlsCertificate>* certificate) const = 0;
    virtual bool TryGetPrivateKey(std::shared_ptr<const tavrin::crypto::IRsaKey>* key) const = 0;
    // The library's names of the configured SRTP profiles, and of the one the handshake selected
    // (empty when none was).
    virtual std::vector<std::string> GetSrtpProfiles() const = 0;
    virtual std::string GetSelectedSrtpProfile() const = 0;
    virtual bool IsHandshakeComplete() const = 0;
    // True once the handshake has failed for good (an alert sent or received); nothing more comes of it.
    virtual bool HasHandshakeFailed() const = 0;
    // Why it failed, once it has.
    virtual std::string GetHandshakeFailureReason() const = 0;
    // Fills every byte of *keyingMaterial (one fragment) with the RFC 5705 exporter output of the
    // finished handshake, label "EXTRACTOR-dtls_srtp", no context.
    virtual bool TryCalculateSrtpKeyingMaterial(memory::Buffer2* keyingMaterial) const = 0;
    virtual bool IsServer() const = 0;
    // The certificate the peer presented.
    virtual bool TryGetPeerCertificate(std::shared_ptr<const tavrin::crypto::ITlsCertificate>* certificate) const = 0;
    // Installed before the handshake starts; the engine also refuses, on its own, a peer that
    // negotiates no SRTP profile.
    virtual void SetPeerVerifier(const PeerVerifierType& verifier) = 0;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
