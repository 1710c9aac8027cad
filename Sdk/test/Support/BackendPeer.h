#pragma once

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/WaitUntil.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A test CA and a server certificate for "localhost" that it signed, made with openssl in the given
// folder, and a second CA that signed nothing the servers present.
struct TestCertificates {
    // Empty when openssl could not make them; otherwise the folder holding ca.pem, server.pem,
    // server.key and other-ca.pem.
    static std::string Generate(const std::string& folder) {
        const std::string ec = "ec";
        const auto run = [](const std::vector<std::string>& arguments) {
            return tavrin::test::ExternalProcess::Run(arguments).exitCode == 0;
        };
        const std::string extensions = folder + "/server.ext";
        const bool made =
            run({"/bin/sh", "-c", "printf 'subjectAltName=DNS:localhost\\n' > '" + extensions + "'"}) &&
            run({"openssl", "req", "-x509", "-newkey", ec, "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", folder + "/ca.key", "-out", folder + "/ca.pem", "-days", "2", "-subj",
                 "/CN=Tavrin Test CA"}) &&
            run({"openssl", "req", "-x509", "-newkey", ec, "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-keyout", folder + "/other-ca.key", "-out", folder + "/other-ca.pem", "-days", "2", "-subj",
                 "/CN=Another CA"}) &&
            run({"openssl", "req", "-newkey", ec, "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                 folder + "/server.key", "-out", folder + "/server.csr", "-subj", "/CN=localhost"}) &&
            run({"openssl", "x509", "-req", "-in", folder + "/server.csr", "-CA", folder + "/ca.pem", "-CAkey",
                 folder + "/ca.key", "-CAcreateserial", "-out", folder + "/server.pem", "-days", "2", "-extfile",
                 extensions});
        return made ? folder : std::string();
    }
};

// backend_peer.py (python3-websockets and python3-protobuf) serving on a free loopback port. Tests run
// in their own folder under Sdk/test, so the script and the .proto files are found by relative path.
class BackendPeer {
public:
    BackendPeer(const std::string& mode, const std::string& certificates, const std::string& scratch,
                double serverPingIntervalSeconds = 0, const std::string& highestTls = "1.3")
        : process_(std::make_unique<tavrin::test::ExternalProcess>(std::vector<std::string>{
              "/usr/bin/python3", "../../Support/backend_peer.py", mode, certificates + "/server.pem",
              certificates + "/server.key", "../../../src/BackendMessages", scratch,
              std::to_string(serverPingIntervalSeconds), highestTls})) {
        tavrin::test::WaitUntil([this] { return Output().find("PORT ") != std::string::npos; },
                                std::chrono::seconds(30));
        const auto output = Output();
        const auto found = output.find("PORT ");
        if (found != std::string::npos) {
            port_ = std::stoi(output.substr(found + 5));
        }
    }

    // 0 when the peer did not start.
    int GetPort() const { return port_; }

    // Everything the peer printed so far.
    std::string Output() { return process_->ReadOutput(); }

    bool WaitFor(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return tavrin::test::WaitUntil([&] { return Output().find(text) != std::string::npos; }, timeout);
    }

    size_t Count(const std::string& text) {
        const auto output = Output();
        size_t count = 0;
        for (auto at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) {
            ++count;
        }
        return count;
    }

private:
    std::unique_ptr<tavrin::test::ExternalProcess> process_;
    int port_ = 0;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
