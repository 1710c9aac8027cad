#pragma once

#include "CommonTest/ScratchDirectory.h"

#include <string>

namespace tavrin {
namespace network {
namespace test {

// Certificates made with the openssl tool for TLS peers on loopback: a test authority, a server
// certificate it signs for 127.0.0.1, one it signs for host names only (other.example and *.wild.example),
// and a self-signed one for 127.0.0.1 that nobody trusts. Members are file names in the directory, except
// the authority's PEM.
struct TlsTestPki {
    TlsTestPki();

    tavrin::test::ScratchDirectory directory;
    std::string authorityPem;
    std::string serverCertificate;
    std::string serverKey;
    std::string otherHostCertificate;
    std::string otherHostKey;
    std::string untrustedCertificate;
    std::string untrustedKey;
};

}  // namespace test
}  // namespace network
}  // namespace tavrin
