/*
 * Runs the `openssl` command-line tool as the far end of a DTLS handshake and reads results from
 * its printed output. The constructor makes a certificate and key and keeps the fingerprint;
 * StartServer or StartClient then launches the tool with those files. The waiting methods poll
 * GetOutput, which refreshes `output_` while a process exists. Stop ends the process but leaves
 * its last output readable.
 */
#include "ProtocolTest/OpensslDtlsPeer.h"

#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <regex>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

constexpr auto kToolTimeout = std::chrono::seconds(20);
constexpr const char* kKeyingMaterialPrefix = "Keying material: ";

}  // namespace

OpensslDtlsPeer::OpensslDtlsPeer() {
    certificate_ = directory_.File("peer-cert.pem");
    key_ = directory_.File("peer-key.pem");
    // `-nodes` leaves the key unencrypted, so neither this command nor the later server or client
    // stops to ask for a passphrase.
    const auto made =
        tavrin::test::ExternalProcess::Run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key_,
                                            "-out", certificate_, "-subj", "/CN=peer", "-days", "1"},
                                           "", kToolTimeout);
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    const auto printed = tavrin::test::ExternalProcess::Run(
        {"openssl", "x509", "-in", certificate_, "-noout", "-fingerprint", "-sha256"}, "", kToolTimeout);
    EXPECT_EQ(printed.exitCode, 0) << printed.errors;
    // The tool prints a label, `=`, then the digest, so only the part after `=` is kept. Without
    // an `=` the fingerprint stays empty.
    const size_t equals = printed.output.find('=');
    if (equals != std::string::npos) {
        fingerprint_ = printed.output.substr(equals + 1);
        // If nothing but blanks follows the `=`, the search gives npos, npos + 1 wraps to 0 and
        // the whole string is erased.
        fingerprint_.erase(fingerprint_.find_last_not_of(" \r\n") + 1);
    }
}

std::vector<std::string> OpensslDtlsPeer::CommonArguments(const Options& options) const {
    std::vector<std::string> arguments = {"-dtls1_2", "-cert",         certificate_,          "-key",
                                          key_,       "-keymatexport", "EXTRACTOR-dtls_srtp", "-keymatexportlen",
                                          "60"};
    if (options.useSrtp) {
        arguments.insert(arguments.end(), {"-use_srtp", "SRTP_AES128_CM_SHA1_80"});
    }
    return arguments;
}

bool OpensslDtlsPeer::StartServer(const Options& options) {
    std::vector<std::string> arguments = {"openssl", "s_server", "-accept", "127.0.0.1:0", "-naccept", "1"};
    const auto common = CommonArguments(options);
    arguments.insert(arguments.end(), common.begin(), common.end());
    if (options.requestClientCertificate) {
        arguments.insert(arguments.end(), {"-verify", "1"});
    }
    process_ = std::make_unique<tavrin::test::ExternalProcess>(arguments);
    if (!WaitForOutput("ACCEPT ", kToolTimeout) || !WaitForOutput("\n", kToolTimeout)) {
        return false;
    }
    std::smatch match;
    const std::regex accept("ACCEPT [0-9.]+:([0-9]+)");
    if (!std::regex_search(output_, match, accept)) {
        return false;
    }
    port_ = static_cast<uint16_t>(std::stoi(match[1]));
    return true;
}

// Returns once the process object exists, without waiting for the handshake; its outcome shows
// only in the output.
bool OpensslDtlsPeer::StartClient(uint16_t port, const Options& options) {
    std::vector<std::string> arguments = {"openssl", "s_client", "-connect", "127.0.0.1:" + std::to_string(port)};
    const auto common = CommonArguments(options);
    arguments.insert(arguments.end(), common.begin(), common.end());
    process_ = std::make_unique<tavrin::test::ExternalProcess>(arguments);
    port_ = port;
    return true;
}

std::string OpensslDtlsPeer::GetOutput() {
    if (process_) {
        output_ = process_->ReadOutput();
    }
    return output_;
}

bool OpensslDtlsPeer::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
    return tavrin::test::WaitUntil([&] { return GetOutput().find(text) != std::string::npos; }, timeout);
}

std::string OpensslDtlsPeer::WaitForKeyingMaterial(std::chrono::milliseconds timeout) {
    // Each byte is printed as two hex digits, so the 60 exported bytes need exactly 120.
    const std::regex material(std::string(kKeyingMaterialPrefix) + "([0-9A-F]{120})");
    std::smatch match;
    tavrin::test::WaitUntil(
        [&] {
            const std::string output = GetOutput();
            return std::regex_search(output, match, material);
        },
        timeout);
    // The match holds iterators into the string it searched, and the lambda's string is gone by
    // now. The search is therefore repeated on a string that lives until the result is copied.
    const std::string output = GetOutput();
    return std::regex_search(output, match, material) ? match[1].str() : std::string();
}

void OpensslDtlsPeer::Stop() {
    if (process_) {
        process_->CloseInput();
        process_->Wait(std::chrono::seconds(5));
        // The last output must be fetched before the reset, because GetOutput can read only from a
        // live process object.
        GetOutput();
        process_.reset();
    }
}

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
