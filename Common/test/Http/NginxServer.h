#pragma once

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "TestPki.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace http {
namespace test {

// nginx on free loopback ports, configured for the HTTP client's tests, in a scratch directory of its own.
//   plain:       http, every test location
//   secure:      https with a certificate of the test authority for localhost and 127.0.0.1, same locations
//   otherHost:   https with a certificate of the test authority for other.example
//   untrusted:   https with a self-signed certificate for localhost
//   tlsOld:      https that speaks TLS 1.1 only
//   otherOrigin: http, a second origin for redirections
class NginxServer {
public:
    NginxServer();
    ~NginxServer();

    uint16_t plain = 0;
    uint16_t secure = 0;
    uint16_t otherHost = 0;
    uint16_t untrusted = 0;
    uint16_t tlsOld = 0;
    uint16_t otherOrigin = 0;

    std::string PlainUri(const std::string& path) const;
    std::string SecureUri(const std::string& path, const std::string& host = "127.0.0.1") const;
    const TestPki& GetPki() const { return *pki_; }
    // A file served below the document root.
    void WriteFile(const std::string& path, const std::string& contents) const;
    std::string ErrorLog() const;

private:
    bool TryStart();

    tavrin::test::ScratchDirectory directory_{"tavrin-nginx"};
    std::unique_ptr<TestPki> pki_;
    std::unique_ptr<tavrin::test::ExternalProcess> process_;
};

}  // namespace test
}  // namespace http
}  // namespace tavrin
