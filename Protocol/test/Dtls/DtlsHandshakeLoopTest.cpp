/*
 * Runs complete DTLS handshakes between two peers over an in-memory network, from the ICE event
 * that starts the client to the registered contexts or reported failures. Datagrams wait in the
 * network until Pump delivers them, which lets a test drop chosen ones or look at what was sent.
 * Retransmission depends on two clocks, the library's wall clock and the manual timers, so both
 * have to move before a lost flight is repeated. The tests cover success, loss, wrong
 * fingerprints, pairs that ICE has not validated, repeated ICE events and shutdown.
 */
#include "DtlsEngineTestSupport.h"
#include "ProtocolTest/DtlsTestPeer.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

using namespace std::chrono_literals;

// TLS content types 22 and 20 are the first byte of a record; 2 is the ServerHello message type,
// found inside a handshake record.
constexpr uint8_t kHandshake = 22;
constexpr uint8_t kServerHello = 2;
constexpr uint8_t kChangeCipherSpec = 20;

// Whether a datagram opens with a record of the type (and, for a handshake record, the message type).
bool Opens(const InMemoryDatagram& datagram, uint8_t contentType, int handshakeType = -1) {
    const auto& bytes = datagram.bytes;
    // A DTLS record header is 13 bytes, so byte 13 is the first of the payload and holds the
    // message type of a handshake record. The size check makes that index valid, and a negative
    // handshakeType accepts any message.
    return bytes.size() > 13 && bytes[0] == contentType && (handshakeType < 0 || bytes[13] == handshakeType);
}

// Whether any record of the datagram has the content type.
bool Holds(const InMemoryDatagram& datagram, uint8_t contentType) {
    const auto& bytes = datagram.bytes;
    // Walks from record to record, as one datagram can carry several. The last two header bytes
    // hold the payload length, high byte first: 0x01 0x2C is 300, so the next record starts 313
    // bytes further on. The condition guarantees a full header before its length is read, and a
    // cut-off payload simply ends the walk.
    for (size_t offset = 0; offset + 13 <= bytes.size();
         offset += 13 + (size_t{bytes[offset + 11]} << 8 | bytes[offset + 12])) {
        if (bytes[offset] == contentType) {
            return true;
        }
    }
    return false;
}

// The client (active) on port 5000, the server (passive) on 6000, each announcing the other's fingerprint.
class DtlsHandshakeLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each peer is given its own role, the other's role and the fingerprint of the other's
        // certificate, so by default both verifications succeed. Tests that want a mismatch
        // overwrite the fingerprints afterwards.
        client_.Describe(DtlsSetupRole::kActive, DtlsSetupRole::kPassive,
                         DtlsTestIdentities::FingerprintOf(*server_.identity));
        server_.Describe(DtlsSetupRole::kPassive, DtlsSetupRole::kActive,
                         DtlsTestIdentities::FingerprintOf(*client_.identity));
    }

    // ICE validates both directions and tells the client, which starts the handshake.
    void ConnectIce() {
        // The server's pair has to be validated before the network is pumped, or it would refuse
        // the ClientHello. Raise comes last because it makes the client send.
        server_.Validate(client_);
        const auto connection = client_.Validate(server_);
        client_.iceConnections->Raise(connection, client_.socket);
    }

    // ICE validates both directions with a measured round trip, which makes the first retransmission
    // come after 500 ms on the client and 700 ms on the server (1000 and 1200 without).
    std::shared_ptr<FakeDtlsIceConnection> ConnectIceWithRoundTrip() {
        // Unlike ConnectIce this does not raise the event but returns the connection, so that a
        // test can install its drop filter before the first datagram is sent.
        server_.Validate(client_)->roundTripTime = 1000us;
        auto connection = client_.Validate(server_);
        connection->roundTripTime = 1000us;
        return connection;
    }

    // Lets the library's wall-clock timers run out, then the monitors' timers.
    void PassRetransmissionTimeout() {
        // The real wait comes first. When the manual timers fire afterwards, the library already
        // sees its own timeout as expired and has something to retransmit.
        std::this_thread::sleep_for(kRetransmissionWait);
        timers_->AdvanceBy(kRetransmissionWait);
    }

    // Just beyond the longer of the two shortened timeouts, the server's 700 ms, and so beyond the
    // client's 500 ms as well.
    static constexpr std::chrono::milliseconds kRetransmissionWait{720};

    DtlsTestServices services_{std::make_shared<tavrin::test::SettableTimeProvider>()};
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<InMemoryNetwork> network_ = std::make_shared<InMemoryNetwork>();
    // Both peers are built from the services, network and timers, so those must be declared above
    // them. Sharing one timer factory lets a single advance reach both ends.
    DtlsTestPeer client_{services_, network_, 5000, DtlsTestIdentities::First(), timers_};
    DtlsTestPeer server_{services_, network_, 6000, DtlsTestIdentities::Second(), timers_};
};

TEST_F(DtlsHandshakeLoopTest, BothEndsRegisterAVerifiedContextWithTheSameKeyingMaterial) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    ConnectIce();
    network_->Pump();
    ASSERT_EQ(client_.completed.size(), 1u);
    ASSERT_EQ(server_.completed.size(), 1u);
    EXPECT_TRUE(client_.failures.empty());
    EXPECT_TRUE(server_.failures.empty());

    const auto clientContext = client_.Contexts();
    const auto serverContext = server_.Contexts();
    ASSERT_EQ(clientContext.size(), 1u);
    ASSERT_EQ(serverContext.size(), 1u);
    EXPECT_EQ(clientContext[0]->GetProfile(), "SRTP_AES128_CM_SHA1_80");
    EXPECT_EQ(clientContext[0]->GetSrtpProfiles(), std::vector<std::string>{"SRTP_AES128_CM_SHA1_80"});
    const auto& clientMaterial = clientContext[0]->GetSrtpKeyingMaterial();
    const auto& serverMaterial = serverContext[0]->GetSrtpKeyingMaterial();
    // Both sides hold the same bytes; this flag is what tells them which slices are their own.
    EXPECT_FALSE(clientMaterial->IsServer());
    EXPECT_TRUE(serverMaterial->IsServer());
    EXPECT_EQ(BytesOf(memory::Buffer2(clientMaterial->GetKeyingMaterial())),
              BytesOf(memory::Buffer2(serverMaterial->GetKeyingMaterial())));
    // Two 16-byte keys and two 14-byte salts.
    EXPECT_EQ(clientMaterial->GetKeyingMaterial().GetSize(), 60u);

    // The context carries the local certificate and key it ran with.
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> local;
    // Fetches the identity through the certificate manager and compares digests, which identify
    // the certificate without relying on object identity.
    ASSERT_TRUE(clientContext[0]->GetTlsCertificateManager()->TryGetTlsCertificateAndRsaKey(&local));
    EXPECT_EQ(local->GetCertificateMessageDigest(), client_.identity->GetCertificateMessageDigest());

    // No datagram was larger than the MTU.
    for (const auto& datagram : network_->GetSent()) {
        EXPECT_LE(datagram.bytes.size(), 1200u);
    }
}

TEST_F(DtlsHandshakeLoopTest, ALostServerFlightIsSentAgainWhenItsTimerExpires) {
    const auto connection = ConnectIceWithRoundTrip();
    bool dropped = false;
    // Drops the first ServerHello and lets later ones pass; otherwise the repeated flight would be
    // lost too and the handshake could not finish.
    network_->SetDropFilter([&dropped](const InMemoryDatagram& datagram) {
        if (!dropped && Opens(datagram, kHandshake, kServerHello)) {
            dropped = true;
            return true;
        }
        return false;
    });
    client_.iceConnections->Raise(connection, client_.socket);
    network_->Pump();
    // Guards the test against passing without a loss, should the filter never match.
    ASSERT_TRUE(dropped);
    EXPECT_TRUE(client_.completed.empty());

    PassRetransmissionTimeout();
    network_->Pump();
    EXPECT_EQ(client_.completed.size(), 1u);
    EXPECT_EQ(server_.completed.size(), 1u);
}

TEST_F(DtlsHandshakeLoopTest, ALostFinalFlightIsAnsweredAgainAfterTheServerCompleted) {
    const auto connection = ConnectIceWithRoundTrip();
    bool dropped = false;
    network_->SetDropFilter([&dropped](const InMemoryDatagram& datagram) {
        // The server's final flight holds its change cipher spec.
        if (!dropped && datagram.from->GetPort().GetValue() == 6000 && Holds(datagram, kChangeCipherSpec)) {
            dropped = true;
            return true;
        }
        return false;
    });
    client_.iceConnections->Raise(connection, client_.socket);
    network_->Pump();
    ASSERT_TRUE(dropped);
    // The server has received all it needs and is done, while the client still waits for the lost
    // flight. The client's retransmission must then be answered by a server that has already
    // completed, without a second registration.
    EXPECT_EQ(server_.completed.size(), 1u);
    EXPECT_TRUE(client_.completed.empty());

    PassRetransmissionTimeout();
    network_->Pump();
    EXPECT_EQ(client_.completed.size(), 1u);
    EXPECT_EQ(server_.completed.size(), 1u) << "registered once";
}

TEST_F(DtlsHandshakeLoopTest, AWrongFingerprintYieldsAnAlertAFailureAndNoContext) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The server now expects its own certificate's fingerprint, which the client's certificate
    // cannot match. This has to be set before the handshake starts.
    server_.remoteMedia->fingerprints = {DtlsTestIdentities::FingerprintOf(*server_.identity)};
    tavrin::test::CapturedWarnings warnings;
    ConnectIce();
    network_->Pump();
    EXPECT_TRUE(server_.Contexts().empty());
    EXPECT_TRUE(client_.Contexts().empty());
    ASSERT_EQ(server_.failures.size(), 1u);
    EXPECT_EQ(server_.failures[0].rfind("Fingerprint from dtls handshake [", 0), 0u) << server_.failures[0];
    ASSERT_EQ(client_.failures.size(), 1u) << "the client took the alert";
    EXPECT_TRUE(warnings.Contains("DTLS handshake failed on ["));
    // The alert must be the last datagram on the network. Its level is the first byte after the
    // 13-byte record header.
    const auto& last = network_->GetSent().back();
    EXPECT_EQ(last.from->GetPort().GetValue(), 6000);
    EXPECT_EQ(last.bytes[0], 21) << "an alert";
    EXPECT_EQ(last.bytes[13], 2) << "fatal";

    // Both ends refuse whatever comes after, without feeding their engines.
    const size_t sent = network_->GetSent().size();
    PassRetransmissionTimeout();
    network_->Pump();
    EXPECT_EQ(network_->GetSent().size(), sent);
}

TEST_F(DtlsHandshakeLoopTest, TheClientRefusesAServerWithTheWrongFingerprint) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The mirror image of the test above: the client now expects its own certificate's fingerprint
    // and is the one to refuse.
    client_.remoteMedia->fingerprints = {DtlsTestIdentities::FingerprintOf(*client_.identity)};
    ConnectIce();
    network_->Pump();
    EXPECT_TRUE(client_.Contexts().empty());
    EXPECT_TRUE(server_.Contexts().empty());
    EXPECT_EQ(client_.failures.size(), 1u);
    // The server's expectations were left correct, yet it must report a failure as well and not
    // keep a context of its own.
    EXPECT_EQ(server_.failures.size(), 1u);
}

TEST_F(DtlsHandshakeLoopTest, APairThatIceHasNotValidatedGetsNoHandler) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The server knows nothing of the client's pair.
    const auto connection = client_.Validate(server_);
    // Created before the event so that it is in place when the server logs the refusal during the
    // pump.
    tavrin::test::CapturingLogSink sink;
    client_.iceConnections->Raise(connection, client_.socket);
    network_->Pump();
    ASSERT_FALSE(server_.accepted.empty());
    // The first datagram the server saw, the ClientHello, was turned down.
    EXPECT_FALSE(server_.accepted[0]);
    EXPECT_TRUE(
        sink.Contains("without being ready to receive it: DtlsPlaintextMessage[DtlsMessageHeader[ContentType="
                      "kHandshake"));

    // Once ICE has validated it, the client's retransmission is answered.
    server_.Validate(client_);
    // This connection has no measured round trip, so the client's first retransmission is due
    // after 1000 ms and the shorter kRetransmissionWait would not reach it.
    std::this_thread::sleep_for(1020ms);
    timers_->AdvanceBy(1020ms);
    network_->Pump();
    EXPECT_EQ(server_.completed.size(), 1u);
    EXPECT_EQ(client_.completed.size(), 1u);
}

TEST_F(DtlsHandshakeLoopTest, ASecondIceEventForThePairStartsNoSecondHandshake) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    server_.Validate(client_);
    const auto connection = client_.Validate(server_);
    client_.iceConnections->Raise(connection, client_.socket);
    client_.iceConnections->Raise(connection, client_.socket);
    // A different connection object for the same pair, so recognising a repeat must rest on the
    // addresses and not on the object.
    const auto equal = std::make_shared<FakeDtlsIceConnection>(client_.PairTo(server_));
    client_.iceConnections->Raise(equal, client_.socket);
    // Checked before pumping, while the network has carried nothing but what the events themselves
    // triggered.
    EXPECT_EQ(network_->GetSent().size(), 1u) << "one ClientHello";
    EXPECT_EQ(client_.socket->GetDisposableCount(), 1u) << "one engine";
    network_->Pump();
    EXPECT_EQ(client_.completed.size(), 1u);
}

TEST_F(DtlsHandshakeLoopTest, ReleasingTheSocketShutsTheEnginesDownAndReleasingTheMediaStopsTheInitiator) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    ConnectIce();
    network_->Pump();
    ASSERT_EQ(client_.completed.size(), 1u);
    EXPECT_EQ(client_.localMedia->registrations.size(), 1u) << "the media keeps the initiator";
    // The registration held by the media is what keeps the initiator listening, so dropping it
    // must remove its ICE listener.
    client_.localMedia->registrations.clear();
    EXPECT_EQ(client_.iceConnections->GetListenerCount(), 0u);

    // The engines are tied to the lifetime of the socket, and releasing its disposables is what
    // shuts them down.
    server_.socket->ReleaseDisposables();
    // A shut-down engine takes nothing in.
    const size_t accepted = server_.accepted.size();
    // Replays the first datagram of the handshake, the client's ClientHello, directly into the
    // server's manager. Its content was accepted before, so the refusal comes from the shutdown.
    const memory::Buffer2 datagram = BufferOf(network_->GetSent().front().bytes);
    EXPECT_FALSE(server_.manager->TryHandleMessage(memory::Buffer2View<const uint8_t*>(datagram), server_.socket,
                                                   server_.PairTo(client_)));
    EXPECT_EQ(server_.accepted.size(), accepted);
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
