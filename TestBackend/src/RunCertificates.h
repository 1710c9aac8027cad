#pragma once

#include "PrivateDirectory.h"

#include <string>

namespace tavrin {
namespace testbackend {

// A certificate authority made for one run and a server certificate it signed for "localhost" and
// 127.0.0.1 (P-256 keys, valid for two days), written to a private directory: ca.pem (the bundle that
// clients trust), server.pem and server.key. The authority's key is never written.
class RunCertificates {
public:
    // Throws std::runtime_error when OpenSSL cannot make or write them.
    explicit RunCertificates(const PrivateDirectory& directory);

    const std::string& GetCaBundle() const { return caBundle_; }
    const std::string& GetCertificateFile() const { return certificateFile_; }
    const std::string& GetKeyFile() const { return keyFile_; }
    // "sha-256 AB:CD:..." of the server certificate, as an SDP fingerprint attribute writes it.
    const std::string& GetFingerprint() const { return fingerprint_; }

private:
    std::string caBundle_;
    std::string certificateFile_;
    std::string keyFile_;
    std::string fingerprint_;
};

}  // namespace testbackend
}  // namespace tavrin
