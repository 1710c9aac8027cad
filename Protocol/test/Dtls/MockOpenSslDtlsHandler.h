/*
 * Lets a test script a DTLS engine call by call, so code written against IOpenSslDtlsHandler can
 * run without a real handshake. The methods share no state: making a handshake look complete means
 * scripting both the traffic call and IsHandshakeComplete. Each mock carries override, so a
 * signature that drifts from the interface stops the build instead of silently mocking nothing.
 */
#pragma once

#include "Protocol/Dtls/IOpenSslDtlsHandler.h"

#include <gmock/gmock.h>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// Without an expectation or default action, Google Mock returns false for bool and an empty string
// or vector, and leaves output pointers unwritten. A test that returns true from a Try method must
// also fill the output, for example with SetArgPointee.
class MockOpenSslDtlsHandler : public IOpenSslDtlsHandler {
public:
    MOCK_METHOD(bool, InitializeConnectionAsServer,
                (SrtpProfileType, const std::shared_ptr<const tavrin::crypto::ITlsCertificate>&,
                 const std::shared_ptr<const tavrin::crypto::IRsaKey>&,
                 const std::shared_ptr<DtlsDiffieHellmanParameter>&),
                (override));
    MOCK_METHOD(bool, InitializeConnectionAsClient,
                (SrtpProfileType, const std::shared_ptr<const tavrin::crypto::ITlsCertificate>&,
                 const std::shared_ptr<const tavrin::crypto::IRsaKey>&,
                 const std::shared_ptr<DtlsDiffieHellmanParameter>&),
                (override));
    MOCK_METHOD(bool, ShutdownConnection, (), (override));
    MOCK_METHOD(bool, TrySetInitialRetransmissionTimeout, (const std::chrono::milliseconds&), (override));
    MOCK_METHOD(bool, TryGetRetransmissionTimeout, (std::chrono::milliseconds*), (override));
    MOCK_METHOD(bool, TryHandleTimeout, (memory::Buffer2*), (override));
    MOCK_METHOD(bool, TryStartHandshake, (memory::Buffer2*), (override));
    MOCK_METHOD(bool, TryHandleHandshakeTraffic, (const memory::Buffer2View<const uint8_t*>&, memory::Buffer2*),
                (override));
    MOCK_METHOD(bool, TryHandleDataTraffic, (const memory::Buffer2View<const uint8_t*>&, memory::Buffer2*), (override));
    MOCK_METHOD(bool, TryGetCertificate, (std::shared_ptr<const tavrin::crypto::ITlsCertificate>*), (const, override));
    MOCK_METHOD(bool, TryGetPrivateKey, (std::shared_ptr<const tavrin::crypto::IRsaKey>*), (const, override));
    MOCK_METHOD(std::vector<std::string>, GetSrtpProfiles, (), (const, override));
    MOCK_METHOD(std::string, GetSelectedSrtpProfile, (), (const, override));
    MOCK_METHOD(bool, IsHandshakeComplete, (), (const, override));
    MOCK_METHOD(bool, HasHandshakeFailed, (), (const, override));
    MOCK_METHOD(std::string, GetHandshakeFailureReason, (), (const, override));
    MOCK_METHOD(bool, TryCalculateSrtpKeyingMaterial, (memory::Buffer2*), (const, override));
    // Unscripted this gives false, whereas OpenSslDtlsHandlerTest expects a new real engine to say
    // true until it is initialized as a client.
    MOCK_METHOD(bool, IsServer, (), (const, override));
    MOCK_METHOD(bool, TryGetPeerCertificate, (std::shared_ptr<const tavrin::crypto::ITlsCertificate>*),
                (const, override));
    MOCK_METHOD(void, SetPeerVerifier, (const PeerVerifierType&), (override));
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
