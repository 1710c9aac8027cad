#include "TestPki.h"

#include "CommonTest/ExternalProcess.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavrin {
namespace http {
namespace test {
namespace {

using tavrin::test::ExternalProcess;

void RunOpenssl(const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"openssl"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const auto result = ExternalProcess::Run(command);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
}

// P-256 keys: quick to make, and the client accepts them as well as RSA ones.
std::vector<std::string> NewKey(const std::string& keyFile) {
    return {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", keyFile};
}

void SignedServerCertificate(const tavrin::test::ScratchDirectory& directory, const std::string& name,
                             const std::string& alternativeNames, std::string* certificate, std::string* key) {
    *key = directory.File(name + ".key");
    *certificate = directory.File(name + ".pem");
    std::vector<std::string> request = {"req"};
    const auto keyArguments = NewKey(*key);
    request.insert(request.end(), keyArguments.begin(), keyArguments.end());
    request.insert(request.end(), {"-out", directory.File(name + ".csr"), "-subj", "/CN=" + name});
    RunOpenssl(request);
    const std::string extensions =
        directory.WriteFile(name + ".ext", "subjectAltName=" + alternativeNames + "\nextendedKeyUsage=serverAuth\n");
    RunOpenssl({"x509", "-req", "-in", directory.File(name + ".csr"), "-CA", directory.File("authority.pem"), "-CAkey",
                directory.File("authority.key"), "-CAcreateserial", "-out", *certificate, "-days", "2", "-sha256",
                "-extfile", extensions});
}

}  // namespace

TestPki::TestPki(const tavrin::test::ScratchDirectory& directory) {
    authorityCertificate = directory.File("authority.pem");
    std::vector<std::string> authority = {"req", "-x509"};
    const auto authorityKey = NewKey(directory.File("authority.key"));
    authority.insert(authority.end(), authorityKey.begin(), authorityKey.end());
    authority.insert(authority.end(),
                     {"-out", authorityCertificate, "-subj", "/CN=Tavrin Test Authority", "-days", "2", "-addext",
                      "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
    RunOpenssl(authority);

    SignedServerCertificate(directory, "localhost", "DNS:localhost,IP:127.0.0.1", &serverCertificate, &serverKey);
    SignedServerCertificate(directory, "other.example", "DNS:other.example", &otherHostCertificate, &otherHostKey);

    untrustedKey = directory.File("untrusted.key");
    untrustedCertificate = directory.File("untrusted.pem");
    std::vector<std::string> untrusted = {"req", "-x509"};
    const auto untrustedKeyArguments = NewKey(untrustedKey);
    untrusted.insert(untrusted.end(), untrustedKeyArguments.begin(), untrustedKeyArguments.end());
    untrusted.insert(untrusted.end(), {"-out", untrustedCertificate, "-subj", "/CN=localhost", "-days", "2", "-addext",
                                       "subjectAltName=DNS:localhost,IP:127.0.0.1"});
    RunOpenssl(untrusted);
}

}  // namespace test
}  // namespace http
}  // namespace tavrin
