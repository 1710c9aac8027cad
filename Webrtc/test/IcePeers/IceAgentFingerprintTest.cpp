/*
 * Runs real DTLS handshakes over loopback UDP between an `openssl` client process and this stack
 * as server, and checks what an IceAgent makes of the peer's certificate fingerprint. Datagrams go
 * from the socket's read handler to the DTLS message handler manager, whose outcome reaches the
 * shared context manager; the agent is attached to that same context manager. Two callbacks record
 * agent states and completed handshakes under one mutex, and the tests sleep on a condition
 * variable until a record arrives. Each test must call Expect before it starts the client, because
 * Expect sets the roles, the fingerprint and the agent's link to the context manager.
 */
#include "IceAgent.h"

#include "Common/Environment/TimeProvider.h"
#include "Protocol/Dtls/IDtlsMessageHandlerManager.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ThreadingTestServices.h"
#include "ProtocolTest/DtlsTestIdentities.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsIceConnections.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/LoopbackUdpServer.h"
#include "ProtocolTest/OpensslDtlsPeer.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {
namespace {

using namespace std::chrono_literals;
namespace dtls = protocol::dtls;

// `openssl s_client` with a certificate of its own handshakes with our DTLS stack acting as server; the
// remote description names the fingerprint the agent's peer is meant to have.
class IceAgentFingerprintTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (tavrin::test::ExternalProcess::Run({"openssl", "version"}).exitCode != 0) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("openssl is not installed");
        }
        // The manager receives `localMedia_` before Expect has given it a role. Both sides share
        // the object, so Expect changes it in place and must not replace it with a new one.
        manager_ = services_.dtlsMessageHandlerManagerFactory->CreateManager(socket_->GetSocketId(), localMedia_,
                                                                             contextManager_, iceConnections_,
                                                                             server_.GetServer(), services_.logger);
        // The handler captures a shared pointer of its own instead of `this`, so the manager lives
        // at least as long as the handler that calls it.
        const auto manager = manager_;
        readRegistration_ = socket_->RegisterReadEventHandler(
            [manager](const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
                      const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                manager->TryHandleMessage(memory::Buffer2View<const uint8_t*>(data), socket, pair);
                return true;
            });
        // The agent gets no sockets, servers or ICE registries here, just what it needs to read a
        // description and follow the context manager. A state change seen by these tests therefore
        // comes from the DTLS side and not from connectivity checks.
        IceAgent::Dependencies d;
        d.lineCodecs = sdp_.factory.GetLineValueCodecFactory();
        d.builderUtilities = sdp_.objects.utilities;
        d.eventHandlerFactory = threading_.eventHandlerFactory;
        d.dtlsContextManager = contextManager_;
        d.logger = services_.logger;
        agent_ = IceAgent::CreateIceAgent(std::move(d));
        // Both callbacks below change their record while holding `mutex_` and then notify, so a
        // waiter in WaitFor can't miss a change between testing its condition and going to sleep.
        stateRegistration_ =
            agent_->RegisterOnIceConnectionStateChangeHandler([this](const std::shared_ptr<IIceAgent>& agent) {
                std::lock_guard<std::mutex> lock(mutex_);
                states_.push_back(agent->GetIceConnectionState());
                condition_.notify_all();
                return true;
            });
        contextRegistration_ = contextManager_->RegisterDtlsHandshakeCompleteHandler(
            dtls::IceComponentId::kRtp, [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                               const std::shared_ptr<dtls::DtlsContextInformation>&) {
                std::lock_guard<std::mutex> lock(mutex_);
                ++contexts_;
                condition_.notify_all();
                return true;
            });
        // Reading starts last, when the handler and both recording callbacks are in place, so the
        // first datagram already finds its receiver.
        socket_->StartReading();
    }

    // GoogleTest runs this even after SetUp has skipped, when no handler was registered and no
    // client started; resetting the null registration then does nothing. Otherwise the client
    // stops first, and the handler goes before the socket closes.
    void TearDown() override {
        peer_.Stop();
        readRegistration_.reset();
        socket_->Close();
    }

    // The remote description (and so our DTLS stack) expects this fingerprint of the peer.
    void Expect(const std::string& fingerprint) {
        iceConnections_->AcceptAnyPair();
        // The passive side waits for the ClientHello and so is the DTLS server, which fits
        // `s_client` opening the handshake. With the two roles swapped, both ends would act as
        // clients.
        localMedia_->setupRole = dtls::DtlsSetupRole::kPassive;
        remoteMedia_->setupRole = dtls::DtlsSetupRole::kActive;
        remoteMedia_->fingerprints = {{"sha-256", fingerprint}};
        remoteDescription_->media = {remoteMedia_};
        // The same fingerprint is given at media and at session level, so the result doesn't
        // depend on which of the two is consulted.
        remoteDescription_->sessionFingerprints = remoteMedia_->fingerprints;
        services_.dtlsMessageHandlerManagerFactory->InitializeBasedOnActiveStatus(
            iceConnections_, identity_, manager_, localMedia_, remoteMedia_, services_.logger);
        // The registration is kept in a member so that the agent's link to the context manager
        // lasts for the whole test and not just for this call.
        dtlsRegistration_ = agent_->InitializeDtlsContextManager(remoteDescription_);
    }

    // Evaluates `done` with `mutex_` held, so the condition may read `states_` and `contexts_`
    // directly but must not lock the mutex itself. Returns false if the condition still doesn't
    // hold after 20 seconds; a notification ends the wait earlier.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, 20s, done);
    }

    // Declaration order matters from here on, since later initializers use earlier members:
    // `socket_` comes from `server_`, and `contextManager_` needs `services_`, `identity_` and
    // `iceConnections_`.
    tavrin::test::ThreadingTestServices threading_;
    protocol::sdp::test::SdpCodecTestSupport sdp_;
    dtls::test::LoopbackUdpServer server_;
    dtls::test::DtlsTestServices services_{std::make_shared<environment::TimeProvider>()};
    std::shared_ptr<network::ISocket> socket_ = server_.CreateSocket();
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> identity_ = dtls::test::DtlsTestIdentities::First();
    std::shared_ptr<dtls::test::FakeDtlsIceConnections> iceConnections_ =
        std::make_shared<dtls::test::FakeDtlsIceConnections>();
    std::shared_ptr<dtls::IDtlsContextManager> contextManager_ =
        services_.dtlsContextManagerFactory->CreateDtlsContextManager(iceConnections_, identity_, services_.logger);
    std::shared_ptr<dtls::test::FakeDtlsMediaDescription> localMedia_ =
        std::make_shared<dtls::test::FakeDtlsMediaDescription>();
    std::shared_ptr<dtls::test::FakeDtlsMediaDescription> remoteMedia_ =
        std::make_shared<dtls::test::FakeDtlsMediaDescription>();
    std::shared_ptr<dtls::test::FakeDtlsSessionDescription> remoteDescription_ =
        std::make_shared<dtls::test::FakeDtlsSessionDescription>();
    std::shared_ptr<dtls::IDtlsMessageHandlerManager> manager_;
    std::shared_ptr<IceAgent> agent_;
    dtls::test::OpensslDtlsPeer peer_;

    std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<RtcIceConnectionStateType> states_;
    int contexts_ = 0;

private:
    // Declared after the mutex, the condition variable and the records, the registrations are
    // destroyed before them. The callbacks reach those members through `this`.
    std::unique_ptr<disposable::IDisposable> readRegistration_;
    std::unique_ptr<disposable::IDisposable> stateRegistration_;
    std::unique_ptr<disposable::IDisposable> contextRegistration_;
    std::unique_ptr<disposable::IDisposable> dtlsRegistration_;
};

TEST_F(IceAgentFingerprintTest, APeerWithAnotherCertificateFailsTheConnectionAndGetsNoKeys) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const tavrin::test::CapturingLogSink sink;
    // Three certificates are involved: the server presents the first identity, the description
    // names the second, and the client presents its own. The expected fingerprint thus matches
    // neither end.
    Expect(dtls::test::DtlsTestIdentities::FingerprintOf(*dtls::test::DtlsTestIdentities::Second()).fingerprint);
    ASSERT_TRUE(peer_.StartClient(socket_->GetLocalEndpoint()->GetPort().GetValue(), {}));
    ASSERT_TRUE(WaitFor([this] { return !states_.empty(); })) << peer_.GetOutput();
    // This wait comes before the lock below. Holding `mutex_` for up to 20 seconds would block the
    // callbacks that record states and contexts.
    EXPECT_TRUE(peer_.WaitForOutput("alert handshake failure", 20s)) << peer_.GetOutput();
    std::lock_guard<std::mutex> lock(mutex_);
    // Comparing the whole vector also rules out an intermediate state before the failure and a
    // second report of it.
    EXPECT_EQ(states_, std::vector<RtcIceConnectionStateType>{RtcIceConnectionStateType::kFailed});
    EXPECT_EQ(contexts_, 0);
    std::vector<std::shared_ptr<dtls::DtlsContextInformation>> stored;
    EXPECT_FALSE(contextManager_->TryGetDtlsContextInformations(&stored));
    EXPECT_TRUE(sink.Contains("Fingerprint failed for ["));
}

TEST_F(IceAgentFingerprintTest, ThePeerTheDescriptionNamesLeavesTheStateAlone) {
    Expect(peer_.GetSha256Fingerprint());
    ASSERT_TRUE(peer_.StartClient(socket_->GetLocalEndpoint()->GetPort().GetValue(), {}));
    // Either outcome ends the wait, so a rejected certificate shows up at once in the checks below
    // instead of after the full timeout.
    ASSERT_TRUE(WaitFor([this] { return contexts_ > 0 || !states_.empty(); })) << peer_.GetOutput();
    EXPECT_EQ(peer_.WaitForKeyingMaterial(20s).size(), 120u) << peer_.GetOutput();
    std::lock_guard<std::mutex> lock(mutex_);
    EXPECT_EQ(contexts_, 1);
    EXPECT_TRUE(states_.empty());
    // `states_` shows that no change was announced; this also shows that the state didn't change
    // silently. A good DTLS handshake alone doesn't move the agent out of its initial state.
    EXPECT_EQ(agent_->GetIceConnectionState(), RtcIceConnectionStateType::kNew);
}

}  // namespace
}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
