#pragma once

#include <chrono>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace networking {

// What SslWebSocket takes from its settings rather than from its code.
struct SslWebSocketSettings {
    // PEM file of the certificates to trust; empty: the platform's default store.
    std::string trustedCertificatesFile;
    // How often the liveness check runs, and how long a server may stay without pinging.
    std::chrono::milliseconds connectionVerificationInterval{std::chrono::seconds(30)};
    std::chrono::microseconds serverPingTimeout{std::chrono::seconds(60)};
    // How long a client ping may stay unanswered.
    std::chrono::milliseconds pongTimeout{5000};
};

}  // namespace networking
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
