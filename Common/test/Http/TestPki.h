#pragma once

#include "CommonTest/ScratchDirectory.h"

#include <string>

namespace tavrin {
namespace http {
namespace test {

// Certificates made with the openssl tool for a test's servers: a test authority, a server certificate
// it signs for localhost and 127.0.0.1, one it signs for another host name, and a self-signed one that
// nobody trusts. Files live in the given directory.
struct TestPki {
    explicit TestPki(const tavrin::test::ScratchDirectory& directory);

    std::string authorityCertificate;
    std::string serverCertificate;
    std::string serverKey;
    std::string otherHostCertificate;
    std::string otherHostKey;
    std::string untrustedCertificate;
    std::string untrustedKey;
};

}  // namespace test
}  // namespace http
}  // namespace tavrin
