/*
 * Checks how one message handler drives a DTLS handshake, with a mocked engine in place of OpenSSL
 * so that completion, failure and output can be scripted. Receive feeds a fixed datagram to the
 * handler, which passes it to the engine, sends the engine's output and arms a retransmission
 * timer. When the engine reports completion, the handler checks the peer's fingerprint, exports
 * the SRTP keys and registers a context before it sends the last output. SetUp scripts a handshake
 * that succeeds on the first datagram; the tests change the fixture's fields or override single
 * engine calls to leave that path. Results are read from the network, the context manager and the
 * recorded callbacks.
 */
#include "Dtls/DtlsMessageHandler.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "DtlsEngineTestSupport.h"
#include "MockOpenSslDtlsHandler.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsIceConnections.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/InMemoryNetwork.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {
namespace {

using namespace std::chrono_literals;
using tavrin::test::CapturedWarnings;
using tavrin::test::CapturingLogSink;
using ::testing::_;
using ::testing::Invoke;
using ::testing::NiceMock;
using ::testing::Return;

// The handler around a scripted engine: each datagram yields `answer_`, and the datagram that
// `completeOn_` names completes the handshake.
class DtlsMessageHandlerTest : public ::testing::Test {
protected:
    // The defaults are set with ON_CALL on a NiceMock, so calls a test does not care about pass
    // quietly, and an EXPECT_CALL in a test replaces just that one behaviour.
    void SetUp() override {
        // The announced fingerprint belongs to the First identity, the same one the engine returns
        // below as the peer's certificate, so the check passes by default. The local certificate
        // and key come from Second.
        remoteMedia_->fingerprints = {DtlsTestIdentities::FingerprintOf(*DtlsTestIdentities::First())};
        ON_CALL(*engine_, TrySetInitialRetransmissionTimeout(_)).WillByDefault(Return(true));
        // The engine's wait equals the 1000 ms given to the handler below, so advancing the timers
        // by one second makes a retransmission due.
        ON_CALL(*engine_, TryGetRetransmissionTimeout(_)).WillByDefault(Invoke([](std::chrono::milliseconds* t) {
            *t = 1000ms;
            return true;
        }));
        ON_CALL(*engine_, IsHandshakeComplete()).WillByDefault(Invoke([this] { return complete_; }));
        ON_CALL(*engine_, TryHandleHandshakeTraffic(_, _))
            .WillByDefault(Invoke([this](const memory::Buffer2View<const uint8_t*>&, memory::Buffer2* output) {
                // The count is raised before the comparison, so the first datagram is number 1.
                // With completeOn_ at 1 that datagram completes the handshake; with 0 the
                // comparison never matches and the handshake stays open. Once set, complete_
                // remains true for later datagrams.
                ++fed_;
                if (fed_ == completeOn_) {
                    complete_ = true;
                }
                *output = BufferOf(answer_);
                return true;
            }));
        ON_CALL(*engine_, TryStartHandshake(_)).WillByDefault(Invoke([](memory::Buffer2* output) {
            *output = BufferOf({22, 254, 255});
            return true;
        }));
        ON_CALL(*engine_, TryGetPeerCertificate(_))
            .WillByDefault(Invoke([](std::shared_ptr<const tavrin::crypto::ITlsCertificate>* certificate) {
                *certificate = DtlsTestIdentities::First()->GetTlsCertificate();
                return true;
            }));
        ON_CALL(*engine_, TryGetCertificate(_))
            .WillByDefault(Invoke([](std::shared_ptr<const tavrin::crypto::ITlsCertificate>* certificate) {
                *certificate = DtlsTestIdentities::Second()->GetTlsCertificate();
                return true;
            }));
        ON_CALL(*engine_, TryGetPrivateKey(_))
            .WillByDefault(Invoke([](std::shared_ptr<const tavrin::crypto::IRsaKey>* key) {
                *key = DtlsTestIdentities::Second()->GetRsaKey();
                return true;
            }));
        ON_CALL(*engine_, GetSelectedSrtpProfile()).WillByDefault(Return("SRTP_AES128_CM_SHA1_80"));
        ON_CALL(*engine_, GetSrtpProfiles()).WillByDefault(Return(std::vector<std::string>{"SRTP_AES128_CM_SHA1_80"}));
        // The caller supplies a buffer that already has its size, and the mock just fills it. The
        // length checked in the tests is therefore the handler's choice, not the mock's.
        ON_CALL(*engine_, TryCalculateSrtpKeyingMaterial(_)).WillByDefault(Invoke([](memory::Buffer2* material) {
            std::memset(material->GetFragment(0).GetBytes(), 0x42, material->GetTotalSize());
            return true;
        }));
        ON_CALL(*engine_, IsServer()).WillByDefault(Return(true));

        // The remote description is passed as a function that reads remoteMedia_ when called. A
        // test can therefore replace or clear it after SetUp and still affect the check at
        // completion.
        handler_ = services_.dtlsMessageHandlerFactory->CreateDtlsMessageHandler(
            1000ms, std::string("ufrag"), [this] { return remoteMedia_; }, pair_, contextManager_, engine_, timers_,
            services_.logger);
        registrations_.push_back(contextManager_->RegisterDtlsHandshakeCompleteHandler(
            IceComponentId::kRtp, [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                         const std::shared_ptr<DtlsContextInformation>&) {
                // Notes how many datagrams had left at the moment the context was announced, which
                // is what reveals the order of registering and sending.
                sentWhenRegistered_ = network_->GetSent().size();
                ++completed_;
                return true;
            }));
        registrations_.push_back(contextManager_->RegisterDtlsHandshakeFailedHandler(
            [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const std::string& reason) {
                failures_.push_back(reason);
                return true;
            }));
    }

    // Delivers the same 14 bytes each time: a 13-byte header whose length field says 1, and one
    // byte of payload. The mocked engine ignores the content, so just the number of calls matters.
    bool Receive() {
        const memory::Buffer2 datagram = BufferOf({22, 254, 253, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0xAB});
        return handler_->HandleMessage(memory::Buffer2View<const uint8_t*>(datagram), socket_, pair_);
    }

    // The result of the query is not looked at; without a registered context the list simply stays
    // empty.
    std::vector<std::shared_ptr<DtlsContextInformation>> Contexts() {
        std::vector<std::shared_ptr<DtlsContextInformation>> contexts;
        contextManager_->TryGetDtlsContextInformations(&contexts);
        return contexts;
    }

    DtlsTestServices services_{std::make_shared<tavrin::test::SettableTimeProvider>()};
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<InMemoryNetwork> network_ = std::make_shared<InMemoryNetwork>();
    std::shared_ptr<InMemoryDatagramSocket> socket_ = network_->CreateSocket(5000);
    std::shared_ptr<InMemoryDatagramSocket> peer_ = network_->CreateSocket(6000);
    std::shared_ptr<network::SenderReceiverSocketAddressPair> pair_ =
        std::make_shared<network::SenderReceiverSocketAddressPair>(peer_->GetLocalEndpoint(),
                                                                   socket_->GetLocalEndpoint());
    std::shared_ptr<IDtlsContextManager> contextManager_ =
        services_.dtlsContextManagerFactory->CreateDtlsContextManager(std::make_shared<FakeDtlsIceConnections>(),
                                                                      DtlsTestIdentities::Second(), services_.logger);
    std::shared_ptr<FakeDtlsMediaDescription> remoteMedia_ = std::make_shared<FakeDtlsMediaDescription>();
    std::shared_ptr<NiceMock<MockOpenSslDtlsHandler>> engine_ = std::make_shared<NiceMock<MockOpenSslDtlsHandler>>();
    std::shared_ptr<DtlsMessageHandler> handler_;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;

    // A record with a header and a length of zero, enough to count as something to send. Clearing
    // it models an engine that takes a datagram but has no reply.
    std::vector<uint8_t> answer_ = {22, 254, 253, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
    bool complete_ = false;
    int fed_ = 0;
    int completeOn_ = 1;
    // Starts at a number no test reaches, so a callback that never ran cannot be mistaken for one
    // that ran before anything was sent.
    size_t sentWhenRegistered_ = 99;
    int completed_ = 0;
    std::vector<std::string> failures_;
};

// The peer may send protected media as soon as the final flight arrives, so the context must exist
// by then. The order shows in the numbers: nothing had been sent at registration, and one datagram
// has been sent afterwards.
TEST_F(DtlsMessageHandlerTest, TheContextIsRegisteredBeforeTheFinalFlightLeaves) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    CapturingLogSink sink;
    EXPECT_TRUE(Receive());
    EXPECT_EQ(completed_, 1);
    EXPECT_EQ(sentWhenRegistered_, 0u);
    EXPECT_EQ(network_->GetSent().size(), 1u);
    EXPECT_TRUE(sink.Contains("Dtls handshake complete for local username [ufrag] ["));
    const auto contexts = Contexts();
    ASSERT_EQ(contexts.size(), 1u);
    // This profile uses a 16-byte key and a 14-byte salt for each direction: 2 * (16 + 14) = 60.
    EXPECT_EQ(contexts[0]->GetSrtpKeyingMaterial()->GetKeyingMaterial().GetSize(), 60u);
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> local;
    EXPECT_TRUE(contexts[0]->GetTlsCertificateManager()->TryGetTlsCertificateAndRsaKey(&local));
    // After completion the monitor is not told of flights: nothing is armed.
    EXPECT_CALL(*engine_, TryHandleTimeout(_)).Times(0);
    timers_->AdvanceBy(10s);
}

// The reply is empty and the handshake never completes, so nothing is sent on receipt. The timer
// must run all the same, or a lost flight from the peer would leave both sides waiting.
TEST_F(DtlsMessageHandlerTest, ADatagramWithoutAnswerStillArmsTheRetransmission) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    answer_.clear();
    completeOn_ = 0;
    EXPECT_TRUE(Receive());
    EXPECT_TRUE(network_->GetSent().empty());
    EXPECT_CALL(*engine_, TryHandleTimeout(_)).WillOnce(Invoke([](memory::Buffer2* output) {
        *output = BufferOf({22, 254, 253});
        return true;
    }));
    CapturingLogSink sink;
    timers_->AdvanceBy(1s);
    EXPECT_EQ(network_->GetSent().size(), 1u);
    EXPECT_TRUE(sink.Contains("Handling timeout with size [3] over ["));
}

TEST_F(DtlsMessageHandlerTest, TimeoutsWithNothingToSendOrRefusedAreNotSentAgain) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    answer_.clear();
    completeOn_ = 0;
    Receive();
    // The first timeout succeeds but writes no output, and the second is refused by the engine.
    // Neither may put anything on the network, and only the refusal is worth a warning.
    EXPECT_CALL(*engine_, TryHandleTimeout(_)).WillOnce(Return(true)).WillOnce(Return(false));
    timers_->AdvanceBy(1s);
    EXPECT_TRUE(network_->GetSent().empty());
    // Another datagram arms the timer again for the second timeout. The answer is still empty, so
    // this receipt adds nothing to the sent count.
    Receive();
    CapturedWarnings warnings;
    timers_->AdvanceBy(1s);
    EXPECT_TRUE(warnings.Contains("Response timeout was called, but failed to handle timeout over ["));
    EXPECT_TRUE(network_->GetSent().empty());
}

// Datagrams 1 to 99 are accepted and number 100 is refused, which is the count the warning gives.
// Number 101 is refused as well but without a second warning, so a peer that keeps sending cannot
// fill the log.
TEST_F(DtlsMessageHandlerTest, GivesUpOnceWhenTheMonitorRefusesAnIncompleteHandshake) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    completeOn_ = 0;
    for (int message = 1; message < 100; ++message) {
        ASSERT_TRUE(Receive()) << message;
    }
    CapturedWarnings warnings;
    // From here on a call to the engine fails the test: the limit is checked before the datagram
    // is handed over.
    EXPECT_CALL(*engine_, TryHandleHandshakeTraffic(_, _)).Times(0);
    EXPECT_FALSE(Receive());
    EXPECT_FALSE(Receive());
    EXPECT_EQ(warnings.Count("Giving up on DTLS handshake with number of received messages [100]"), 1u);
    EXPECT_TRUE(warnings.Contains("and number of messages after handshake completed [0] on ["));
    EXPECT_EQ(warnings.Count("Giving up on DTLS handshake"), 1u);
}

TEST_F(DtlsMessageHandlerTest, AfterCompletionAHundredMoreDatagramsAreTakenBeyondTheMonitorsLimit) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Datagram 1 completes the handshake, and the monitor accepts up to number 99. Numbers 100 to
    // 199 are over its limit but are still taken because the handshake is complete, and they use
    // up the allowance of 100. Number 200 is refused.
    for (int message = 1; message < 100 + 100; ++message) {
        ASSERT_TRUE(Receive()) << message;
    }
    CapturedWarnings warnings;
    EXPECT_FALSE(Receive());
    // The reported 100 covers the datagrams taken beyond the monitor's limit. Numbers 2 to 99 also
    // came after completion but are not part of it.
    EXPECT_TRUE(warnings.Contains("and number of messages after handshake completed [100] on ["));
    EXPECT_EQ(completed_, 1);
}

TEST_F(DtlsMessageHandlerTest, ADatagramTheEngineRefusesIsNotAnswered) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The refusal bypasses the default action, so fed_ is still 0 and the next datagram is the one
    // that completes the handshake. HasHandshakeFailed is left at the mock's default of false,
    // which marks this refusal as passing and not final.
    EXPECT_CALL(*engine_, TryHandleHandshakeTraffic(_, _))
        .WillOnce(Return(false))
        .WillRepeatedly(::testing::DoDefault());
    CapturedWarnings warnings;
    EXPECT_FALSE(Receive());
    EXPECT_TRUE(warnings.Contains("Unable to handle DTLS message from ["));
    EXPECT_TRUE(warnings.Contains("with buffer [16 FE FD 00 00 00 00 00 00 00 00 00 01 AB]"));
    EXPECT_TRUE(network_->GetSent().empty());
    EXPECT_TRUE(Receive()) << "the handler goes on";
}

TEST_F(DtlsMessageHandlerTest, AnEngineThatFailsForGoodSendsItsAlertAndReportsTheFailure) {
    // The engine returns false but has written a 15-byte record. Output is normally dropped on a
    // refusal; it is sent here because the engine also reports that the handshake has failed for
    // good, and the peer should learn of it. WillOnce allows a single call, so a later datagram
    // reaching the engine would fail the test.
    EXPECT_CALL(*engine_, TryHandleHandshakeTraffic(_, _))
        .WillOnce(Invoke([](const memory::Buffer2View<const uint8_t*>&, memory::Buffer2* output) {
            *output = BufferOf({21, 254, 253, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 2, 40});
            return false;
        }));
    EXPECT_CALL(*engine_, HasHandshakeFailed()).WillRepeatedly(Return(true));
    EXPECT_CALL(*engine_, GetHandshakeFailureReason())
        .WillRepeatedly(Return("No SRTP protection profile was negotiated"));
    EXPECT_FALSE(Receive());
    ASSERT_EQ(network_->GetSent().size(), 1u);
    // The first byte is the record type, and 21 is an alert, unlike the 22 of the handshake
    // records used elsewhere.
    EXPECT_EQ(network_->GetSent()[0].bytes[0], 21);
    EXPECT_EQ(failures_, std::vector<std::string>{"No SRTP protection profile was negotiated"});
    EXPECT_FALSE(Receive()) << "refused from now on";
    EXPECT_EQ(failures_.size(), 1u);
}

TEST_F(DtlsMessageHandlerTest, APeerFailingTheFingerprintAtCompletionGetsNoContextAndNoFinalFlight) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // The engine still presents the First certificate, while the remote description now announces
    // the fingerprint of Second.
    remoteMedia_->fingerprints = {DtlsTestIdentities::FingerprintOf(*DtlsTestIdentities::Second())};
    CapturedWarnings warnings;
    EXPECT_FALSE(Receive());
    EXPECT_TRUE(network_->GetSent().empty());
    EXPECT_TRUE(Contexts().empty());
    ASSERT_EQ(failures_.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix check.
    // The rest of the message contains the fingerprints and is left open.
    EXPECT_EQ(failures_[0].rfind("Fingerprint from dtls handshake [", 0), 0u) << failures_[0];
    EXPECT_TRUE(warnings.Contains("Fingerprint failed for ["));
    // The failure is final: later datagrams are refused before they reach the engine, and the
    // failure is not reported a second time.
    EXPECT_CALL(*engine_, TryHandleHandshakeTraffic(_, _)).Times(0);
    EXPECT_FALSE(Receive());
    EXPECT_EQ(failures_.size(), 1u);
}

TEST_F(DtlsMessageHandlerTest, ACompletionWithoutRemoteMediaSectionIsRefused) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    // Works after SetUp because the handler asks for the description at completion. Without one
    // there is no fingerprint to compare, and that counts as a failure, not as a pass.
    remoteMedia_.reset();
    EXPECT_FALSE(Receive());
    EXPECT_TRUE(Contexts().empty());
    EXPECT_EQ(failures_, std::vector<std::string>{"A fingerprint attribute was expected but not found"});
}

// The engine finishes and the fingerprint matches, but no keys can be exported. That is handled
// like a failed fingerprint: the reason is reported, no context appears and the engine's last
// output is held back.
TEST_F(DtlsMessageHandlerTest, NoSrtpKeyingMaterialMeansNoContext) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    EXPECT_CALL(*engine_, GetSelectedSrtpProfile()).WillRepeatedly(Return(""));
    CapturedWarnings warnings;
    EXPECT_FALSE(Receive());
    EXPECT_TRUE(warnings.Contains("Unable to get string from profile []"));
    EXPECT_TRUE(warnings.Contains("Unable to create SRTP Key Material Retriever for ["));
    EXPECT_TRUE(Contexts().empty());
    EXPECT_EQ(failures_, std::vector<std::string>{"No SRTP keying material could be exported"});
    EXPECT_TRUE(network_->GetSent().empty());
}

// Missing local identity is tolerated, unlike a missing fingerprint or missing keys. It is logged,
// the handshake succeeds, and the gap shows only when the context is asked for its certificate and
// key.
TEST_F(DtlsMessageHandlerTest, WithoutLocalCertificateAndKeyTheContextIsStillRegistered) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    EXPECT_CALL(*engine_, TryGetCertificate(_)).WillRepeatedly(Return(false));
    EXPECT_CALL(*engine_, TryGetPrivateKey(_)).WillRepeatedly(Return(false));
    CapturedWarnings warnings;
    EXPECT_TRUE(Receive());
    EXPECT_TRUE(warnings.Contains("Unable to get certificate"));
    EXPECT_TRUE(warnings.Contains("Unable to get private key"));
    const auto contexts = Contexts();
    ASSERT_EQ(contexts.size(), 1u);
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> local;
    EXPECT_FALSE(contexts[0]->GetTlsCertificateManager()->TryGetTlsCertificateAndRsaKey(&local));
}

TEST_F(DtlsMessageHandlerTest, DestroyingTheHandlerRemovesItsContextAndItsTimeouts) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    EXPECT_TRUE(Receive());
    ASSERT_EQ(Contexts().size(), 1u);
    EXPECT_CALL(*engine_, TryHandleTimeout(_)).Times(0);
    // The context manager lives on in the fixture, so the emptied list is the work of the
    // handler's destruction. The fixture holds the handler in this one pointer; another reference
    // would keep the context registered.
    handler_.reset();
    EXPECT_TRUE(Contexts().empty());
    timers_->AdvanceBy(10s);
}

TEST_F(DtlsMessageHandlerTest, StartingTheHandshakeSendsTheFirstFlightAndArmsTheRetransmission) {
    const tavrin::test::ExpectedDebugAssertions expectedDebugAssertions;
    const auto connection = std::make_shared<FakeDtlsIceConnection>(pair_);
    CapturingLogSink sink;
    handler_->InitiateDtlsHandshake(connection, socket_);
    ASSERT_EQ(network_->GetSent().size(), 1u);
    EXPECT_TRUE(sink.Contains("Initiating DTLS Handshake with ["));
    // One call to the engine proves that starting the handshake armed the timer. The mock writes
    // no output, so the sent count stays at 1 for the checks below.
    EXPECT_CALL(*engine_, TryHandleTimeout(_)).WillOnce(Return(true));
    timers_->AdvanceBy(1s);

    CapturedWarnings warnings;
    // Two ways for a start to fail: the engine refuses, or it agrees but leaves the buffer empty.
    // Each has its own warning, and neither sends a datagram.
    EXPECT_CALL(*engine_, TryStartHandshake(_)).WillOnce(Return(false)).WillOnce(Return(true));
    handler_->InitiateDtlsHandshake(connection, socket_);
    handler_->InitiateDtlsHandshake(connection, socket_);
    EXPECT_TRUE(warnings.Contains("Failed to start DTLS Handshake with ["));
    EXPECT_TRUE(warnings.Contains("Failed to start DTLS Handshake due to empty buffer from starting handshake"));
    EXPECT_EQ(network_->GetSent().size(), 1u);
}

}  // namespace
}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
