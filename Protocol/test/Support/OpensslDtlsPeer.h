#pragma once

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// `openssl s_server` or `openssl s_client` speaking DTLS 1.2 on 127.0.0.1 with a self-signed certificate
// of its own, exporting the DTLS-SRTP keying material (60 bytes) when the handshake completes.
class OpensslDtlsPeer {
public:
    struct Options {
        bool useSrtp = true;
        // The server asks for the client's certificate.
        bool requestClientCertificate = true;
    };

    // The certificate and key files, made by `openssl req`; the fingerprint by `openssl x509`.
    OpensslDtlsPeer();

    // Listens on a port the system chooses; false when the tool did not report one.
    bool StartServer(const Options& options);
    bool StartClient(uint16_t port, const Options& options);

    uint16_t GetPort() const { return port_; }
    // "AB:CD:..." of the peer's certificate under sha-256, as `openssl x509 -fingerprint -sha256` gives it.
    const std::string& GetSha256Fingerprint() const { return fingerprint_; }
    // Waits until the tool prints the exported keying material; empty after the time-out.
    std::string WaitForKeyingMaterial(std::chrono::milliseconds timeout);
    // Waits until the output holds the text.
    bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout);
    std::string GetOutput();
    void Stop();

private:
    std::vector<std::string> CommonArguments(const Options& options) const;

    tavrin::test::ScratchDirectory directory_{"tavrin-dtls"};
    std::string certificate_;
    std::string key_;
    std::string fingerprint_;
    std::unique_ptr<tavrin::test::ExternalProcess> process_;
    std::string output_;
    uint16_t port_ = 0;
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
