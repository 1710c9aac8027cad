// The DTLS stack on a real socket of the Common layer against `openssl s_server` and `openssl s_client`
// on the loopback: keying material, a peer without use_srtp, a wrong fingerprint, in both roles.
#include "DtlsEngineTestSupport.h"

#include "Common/Environment/TimeProvider.h"
#include "Common/Network/Endpoint.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsIceConnections.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/LoopbackUdpServer.h"
#include "ProtocolTest/OpensslDtlsPeer.h"

#include <gtest/gtest.h>

#include <boost/asio/ip/udp.hpp>
#include <condition_variable>
#include <mutex>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

using namespace std::chrono_literals;

// An upper bound for each single wait, not a delay: a wait ends as soon as its condition holds. A
// test with several waits can take a multiple of it.
constexpr auto kHandshakeWait = std::chrono::seconds(20);

// Connects our DTLS stack to an openssl process over a real UDP socket. Datagrams go from the read
// handler to manager_, and the outcome comes back through contextManager_ into contexts_ or
// failures_, where WaitForOutcome picks it up. The handlers do not run on the test's thread, so
// mutex_ guards both lists. A test calls Describe before any traffic starts, because the roles and
// the expected fingerprint must be known when the handshake begins.
class DtlsOpensslInteropTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager_ = services_.dtlsMessageHandlerManagerFactory->CreateManager(socket_->GetSocketId(), localMedia_,
                                                                             contextManager_, iceConnections_,
                                                                             server_.GetServer(), services_.logger);
        // The handler holds its own reference to the manager and so does not reach into the
        // fixture for it.
        const auto manager = manager_;
        readRegistration_ = socket_->RegisterReadEventHandler(
            [manager](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                // The view does not own the bytes; data stays alive until the handler returns.
                manager->TryHandleMessage(memory::Buffer2View<const uint8_t*>(data), socket, pair);
                return true;
            });
        // Only contexts of the RTP component are collected.
        registrations_.push_back(contextManager_->RegisterDtlsHandshakeCompleteHandler(
            IceComponentId::kRtp, [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                         const std::shared_ptr<DtlsContextInformation>& context) {
                std::lock_guard<std::mutex> lock(mutex_);
                contexts_.push_back(context);
                condition_.notify_all();
                return true;
            }));
        registrations_.push_back(contextManager_->RegisterDtlsHandshakeFailedHandler(
            [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const std::string& reason) {
                std::lock_guard<std::mutex> lock(mutex_);
                failures_.push_back(reason);
                condition_.notify_all();
                return true;
            }));
        // Comes last, so that no datagram is read before the manager and the outcome handlers are
        // in place.
        socket_->StartReading();
    }

    void TearDown() override {
        // The peer stops first so that it sends nothing more, then reading is unhooked, then the
        // socket closes. All of this happens while the members the handlers use still exist.
        peer_.Stop();
        readRegistration_.reset();
        socket_->Close();
    }

    // The role and the fingerprint the remote description announces.
    void Describe(bool active, const std::string& remoteFingerprint) {
        // The two sides need opposite roles. The active side is the DTLS client and sends the
        // first message; with active false we wait for the peer's.
        localMedia_->setupRole = active ? DtlsSetupRole::kActive : DtlsSetupRole::kPassive;
        remoteMedia_->setupRole = active ? DtlsSetupRole::kPassive : DtlsSetupRole::kActive;
        remoteMedia_->fingerprints = {{"sha-256", remoteFingerprint}};
        // Takes the descriptions as arguments, so they are filled in above first.
        services_.dtlsMessageHandlerManagerFactory->InitializeBasedOnActiveStatus(
            iceConnections_, identity_, manager_, localMedia_, remoteMedia_, services_.logger);
    }

    // Our client: ICE validates the pair towards the server's port, on the socket's thread.
    void ConnectTo(uint16_t port) {
        // The remote endpoint goes first and the local one second, as in the pairs of the
        // monitor's tests.
        const auto remote = std::make_shared<network::Endpoint>(
            boost::asio::ip::udp::endpoint(boost::asio::ip::address_v4::loopback(), port));
        const auto connection = iceConnections_->Add(
            std::make_shared<network::SenderReceiverSocketAddressPair>(remote, socket_->GetLocalEndpoint()));
        // Local copies let the dispatched work own what it uses instead of capturing the fixture.
        const auto iceConnections = iceConnections_;
        const std::shared_ptr<network::ISocketReaderWriter> socket = socket_;
        // Raising the validated connection is what sets our client going, so Describe has to come
        // before it.
        socket_->Dispatch([iceConnections, connection, socket] { iceConnections->Raise(connection, socket); },
                          "DtlsOpensslInteropTest::ConnectTo");
    }

    // Waits for a context or a failure of our side.
    bool WaitForOutcome() {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate is checked before the first wait, so an outcome that arrived earlier is
        // not missed. The result is false only when the time runs out with both lists empty.
        return condition_.wait_for(lock, kHandshakeWait, [this] { return !contexts_.empty() || !failures_.empty(); });
    }

    // Takes mutex_ itself, and the mutex is not recursive: a test must call this before it takes
    // the lock. Without a context the result is empty, so the comparison with the peer's material
    // fails instead of reading an empty list.
    std::string OurKeyingMaterial() {
        std::lock_guard<std::mutex> lock(mutex_);
        if (contexts_.empty()) {
            return "";
        }
        return Hex(BytesOf(memory::Buffer2(contexts_.front()->GetSrtpKeyingMaterial()->GetKeyingMaterial())));
    }

    // Declared first because socket_ is created from it; it is therefore also destroyed last.
    LoopbackUdpServer server_;
    DtlsTestServices services_{std::make_shared<environment::TimeProvider>()};
    std::shared_ptr<network::ISocket> socket_ = server_.CreateSocket();
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> identity_ = DtlsTestIdentities::First();
    std::shared_ptr<FakeDtlsIceConnections> iceConnections_ = std::make_shared<FakeDtlsIceConnections>();
    // Needs the ICE connections, the identity and the services, all declared above.
    std::shared_ptr<IDtlsContextManager> contextManager_ =
        services_.dtlsContextManagerFactory->CreateDtlsContextManager(iceConnections_, identity_, services_.logger);
    std::shared_ptr<FakeDtlsMediaDescription> localMedia_ = std::make_shared<FakeDtlsMediaDescription>();
    std::shared_ptr<FakeDtlsMediaDescription> remoteMedia_ = std::make_shared<FakeDtlsMediaDescription>();
    std::shared_ptr<IDtlsMessageHandlerManager> manager_;
    OpensslDtlsPeer peer_;

    std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<std::shared_ptr<DtlsContextInformation>> contexts_;
    std::vector<std::string> failures_;

private:
    std::unique_ptr<disposable::IDisposable> readRegistration_;
    // The handlers capture the fixture and use the mutex and both lists. Being declared last, the
    // registrations are destroyed before any of these.
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

TEST_F(DtlsOpensslInteropTest, AsServerWeExportTheKeyingMaterialOpensslExports) {
    // The client picks its own port, so no pair can be added beforehand as ConnectTo does for the
    // other role.
    iceConnections_->AcceptAnyPair();
    Describe(false, peer_.GetSha256Fingerprint());
    // Started after Describe, since the client's first message may arrive at once.
    ASSERT_TRUE(peer_.StartClient(socket_->GetLocalEndpoint()->GetPort().GetValue(), {}));
    ASSERT_TRUE(WaitForOutcome()) << peer_.GetOutput();
    ASSERT_TRUE(failures_.empty()) << failures_.front() << "\n" << peer_.GetOutput();
    // Our side may finish before the tool has printed its export, hence a second wait.
    const std::string theirs = peer_.WaitForKeyingMaterial(kHandshakeWait);
    // 120 hex digits are 60 bytes: for this profile a 16-byte key and a 14-byte salt for each of
    // the two directions.
    ASSERT_EQ(theirs.size(), 120u) << peer_.GetOutput();
    EXPECT_EQ(OurKeyingMaterial(), theirs);
    // Taken only now because OurKeyingMaterial locks the same mutex.
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(contexts_.front()->GetSrtpKeyingMaterial()->IsServer());
    EXPECT_EQ(contexts_.front()->GetProfile(), "SRTP_AES128_CM_SHA1_80");
}

TEST_F(DtlsOpensslInteropTest, AsClientWeExportTheKeyingMaterialOpensslExports) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The server must run before ConnectTo, which needs its port.
    ASSERT_TRUE(peer_.StartServer({})) << peer_.GetOutput();
    Describe(true, peer_.GetSha256Fingerprint());
    ConnectTo(peer_.GetPort());
    ASSERT_TRUE(WaitForOutcome()) << peer_.GetOutput();
    ASSERT_TRUE(failures_.empty()) << failures_.front() << "\n" << peer_.GetOutput();
    const std::string theirs = peer_.WaitForKeyingMaterial(kHandshakeWait);
    ASSERT_EQ(theirs.size(), 120u) << peer_.GetOutput();
    EXPECT_EQ(OurKeyingMaterial(), theirs);
    // Confirms the profile from the peer's side as well; equal keying material alone does not name
    // it.
    EXPECT_TRUE(peer_.WaitForOutput("SRTP Extension negotiated, profile=SRTP_AES128_CM_SHA1_80", kHandshakeWait));
}

TEST_F(DtlsOpensslInteropTest, AsServerAPeerWithoutUseSrtpGetsAnAlertAndNoContextIsMade) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    OpensslDtlsPeer::Options options;
    // The peer then offers no SRTP profile, and our side has to refuse even though the certificate
    // matches the announced fingerprint.
    options.useSrtp = false;
    iceConnections_->AcceptAnyPair();
    Describe(false, peer_.GetSha256Fingerprint());
    ASSERT_TRUE(peer_.StartClient(socket_->GetLocalEndpoint()->GetPort().GetValue(), options));
    ASSERT_TRUE(WaitForOutcome()) << peer_.GetOutput();
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(contexts_.empty());
    // The refusal must be reported exactly once.
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_.front(), "No SRTP protection profile was negotiated");
    // The tool prints an export even after a failed handshake: the alert is what tells.
    EXPECT_TRUE(peer_.WaitForOutput("alert handshake failure", kHandshakeWait)) << peer_.GetOutput();
}

TEST_F(DtlsOpensslInteropTest, AsClientAPeerWithoutUseSrtpGetsAnAlert) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    OpensslDtlsPeer::Options options;
    options.useSrtp = false;
    ASSERT_TRUE(peer_.StartServer(options)) << peer_.GetOutput();
    // The fingerprint is the right one, so the missing profile is the only reason left to fail.
    Describe(true, peer_.GetSha256Fingerprint());
    ConnectTo(peer_.GetPort());
    ASSERT_TRUE(WaitForOutcome()) << peer_.GetOutput();
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(contexts_.empty());
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_EQ(failures_.front(), "No SRTP protection profile was negotiated");
    EXPECT_TRUE(peer_.WaitForOutput("alert handshake failure", kHandshakeWait)) << peer_.GetOutput();
}

TEST_F(DtlsOpensslInteropTest, AsClientAWrongFingerprintYieldsNoContext) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // A well-formed SHA-256 fingerprint of another certificate, so the failure comes from the
    // comparison and not from the format.
    const std::string wrong = DtlsTestIdentities::FingerprintOf(*DtlsTestIdentities::Second()).fingerprint;
    ASSERT_TRUE(peer_.StartServer({})) << peer_.GetOutput();
    Describe(true, wrong);
    ConnectTo(peer_.GetPort());
    ASSERT_TRUE(WaitForOutcome()) << peer_.GetOutput();
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(contexts_.empty());
    ASSERT_EQ(failures_.size(), 1u);
    // rfind with position 0 tests for a prefix. The rest of the text holds fingerprints and is not
    // compared.
    EXPECT_EQ(failures_.front().rfind("Fingerprint from dtls handshake [", 0), 0u) << failures_.front();
    // The peer must learn of the refusal too: a local failure without an alert would not be
    // enough.
    EXPECT_TRUE(peer_.WaitForOutput("alert handshake failure", kHandshakeWait)) << peer_.GetOutput();
}

TEST_F(DtlsOpensslInteropTest, AsServerAWrongFingerprintYieldsNoContext) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    iceConnections_->AcceptAnyPair();
    // The same mismatch with the roles swapped: here it is the client's certificate that has to be
    // checked against the description.
    Describe(false, DtlsTestIdentities::FingerprintOf(*DtlsTestIdentities::Second()).fingerprint);
    ASSERT_TRUE(peer_.StartClient(socket_->GetLocalEndpoint()->GetPort().GetValue(), {}));
    ASSERT_TRUE(WaitForOutcome()) << peer_.GetOutput();
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_TRUE(contexts_.empty());
    ASSERT_EQ(failures_.size(), 1u);
    EXPECT_TRUE(peer_.WaitForOutput("alert handshake failure", kHandshakeWait)) << peer_.GetOutput();
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
