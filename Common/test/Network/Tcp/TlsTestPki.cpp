/*
 * Builds a small throwaway certificate authority by running the openssl tool, for tests that need
 * TLS peers a client should accept or refuse. The constructor first makes the authority, then two
 * server certificates signed by it, then a self-signed one apart from it. All of them go into one
 * scratch directory, where the later openssl runs find the authority's files by name.
 */
#include "TlsTestPki.h"

#include "CommonTest/ExternalProcess.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace network {
namespace test {
namespace {

using tavrin::test::ExternalProcess;

void RunOpenssl(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "openssl");
    const auto result = ExternalProcess::Run(arguments);
    // ASSERT leaves only this helper, so after a failed run the test is marked as failed but the
    // constructor carries on with the next command.
    ASSERT_EQ(result.exitCode, 0) << result.errors;
}

// P-256 keys: quick to make; the peers' keys need not be RSA.
std::vector<std::string> WithNewKey(std::vector<std::string> arguments, const std::string& keyFile) {
    arguments.insert(arguments.end(),
                     {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", keyFile});
    return arguments;
}

void SignedCertificate(const tavrin::test::ScratchDirectory& directory, const std::string& name,
                       const std::string& alternativeNames, std::string* certificate, std::string* key) {
    *key = directory.File(name + ".key");
    *certificate = directory.File(name + ".pem");
    auto request = WithNewKey({"req"}, *key);
    request.insert(request.end(), {"-out", directory.File(name + ".csr"), "-subj", "/CN=" + name});
    RunOpenssl(request);
    // The extensions are given at signing time, because openssl x509 -req does not carry them over
    // from the request by itself.
    const std::string extensions =
        directory.WriteFile(name + ".ext", "subjectAltName=" + alternativeNames + "\nextendedKeyUsage=serverAuth\n");
    RunOpenssl({"x509", "-req", "-in", directory.File(name + ".csr"), "-CA", directory.File("authority.pem"), "-CAkey",
                directory.File("authority.key"), "-CAcreateserial", "-out", *certificate, "-days", "2", "-sha256",
                "-extfile", extensions});
}

}  // namespace

TlsTestPki::TlsTestPki() : directory("tavrin-tls") {
    auto authority = WithNewKey({"req", "-x509"}, directory.File("authority.key"));
    authority.insert(authority.end(), {"-out", directory.File("authority.pem"), "-subj", "/CN=Tavrin Test Authority",
                                       "-days", "2", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                       "keyUsage=critical,keyCertSign,cRLSign"});
    RunOpenssl(authority);
    authorityPem = directory.ReadFile("authority.pem");

    SignedCertificate(directory, "loopback", "IP:127.0.0.1", &serverCertificate, &serverKey);
    SignedCertificate(directory, "other.example", "DNS:other.example,DNS:*.wild.example", &otherHostCertificate,
                      &otherHostKey);

    untrustedKey = directory.File("untrusted.key");
    untrustedCertificate = directory.File("untrusted.pem");
    auto untrusted = WithNewKey({"req", "-x509"}, untrustedKey);
    untrusted.insert(untrusted.end(), {"-out", untrustedCertificate, "-subj", "/CN=127.0.0.1", "-days", "2", "-addext",
                                       "subjectAltName=IP:127.0.0.1"});
    RunOpenssl(untrusted);
}

}  // namespace test
}  // namespace network
}  // namespace tavrin
