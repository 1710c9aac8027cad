// The session request handler over a real session factory and manager, a fake builder and a certificate
// observable of the test's own: sessions, the cold create-peer-connection request, archives and deletions.
#include "Webrtc/SessionRequestHandler.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/SettableTimeProvider.h"
#include "SessionTestDoubles.h"
#include "Webrtc/IArchiveRequestHandler.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/RtcConfiguration.h"
#include "Webrtc/RtcSocketOptions.h"
#include "Webrtc/SessionFactory.h"
#include "Webrtc/SessionManager.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrin {
namespace webrtc {
namespace {

using test::EventLog;
using test::FakeArchivePipeline;
using test::MakeConnection;
using CertificatePointer = std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>;
using Events = std::vector<std::string>;

class FakeCertificate : public crypto::ITlsCertificateAndRsaKey {
public:
    std::shared_ptr<const crypto::ITlsCertificate> GetTlsCertificate() const override { return nullptr; }
    std::shared_ptr<const crypto::IRsaKey> GetRsaKey() const override { return nullptr; }
    const std::vector<unsigned char>& GetCertificateMessageDigest() const override { return digest_; }

private:
    std::vector<unsigned char> digest_;
};

// Logs each configuration call and builds the next connection of its list, or fails with its text.
class FakeBuilder : public IRtcPeerConnectionBuilder {
public:
    FakeBuilder(std::shared_ptr<EventLog> log, std::vector<std::shared_ptr<IRtcPeerConnection>> connections,
                std::string failure)
        : log_(std::move(log)), connections_(std::move(connections)), failure_(std::move(failure)) {}

    IRtcPeerConnectionBuilder& WithRtcPeerConnectionId(std::uint64_t) override { return *this; }
    IRtcPeerConnectionBuilder& WithGeneratedRtcPeerConnectionId(std::uint64_t*) override { return *this; }
    IRtcPeerConnectionBuilder& WithITlsCertificateAndRsaKey(const CertificatePointer& certificate) override {
        log_->Add(certificate ? "certificate" : "no certificate");
        return *this;
    }
    IRtcPeerConnectionBuilder& WithTimeSeriesBuilderFactory(
        const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& factory) override {
        log_->Add("statistics " + factory->GetLookupKeyPrefix().GetSeriesNamespace());
        return *this;
    }
    IRtcPeerConnectionBuilder& WithRtcConfiguration(const std::shared_ptr<RtcConfiguration>& configuration) override {
        log_->Add(configuration ? "configuration" : "no configuration");
        return *this;
    }
    IRtcPeerConnectionBuilder& WithRtcSocketOptions(const std::shared_ptr<RtcSocketOptions>& options) override {
        log_->Add(options ? "socket options" : "no socket options");
        return *this;
    }
    IRtcPeerConnectionBuilder& WithIceAgent(const std::shared_ptr<IIceAgent>&) override { return *this; }
    IRtcPeerConnectionBuilder& WithStreamingSourceMapping(const StreamingSourceMapping&) override { return *this; }
    IRtcPeerConnectionBuilder& WithLocalMediaStreamDecorator(const std::shared_ptr<IMediaStreamDecorator>&) override {
        return *this;
    }
    IRtcPeerConnectionBuilder& WithSteamEndingStreams(const std::vector<std::shared_ptr<IStreamOrigin>>&) override {
        return *this;
    }
    IRtcPeerConnectionBuilder& WithThreadsafeDispatcher(
        const std::shared_ptr<threading::ThreadsafeDispatcher>&) override {
        return *this;
    }
    bool TryBuildThreadSafeRtcPeerConnection(std::shared_ptr<IRtcPeerConnection>* connection,
                                             std::string* errorMessage) override {
        log_->Add("build");
        if (next_ >= connections_.size()) {
            *errorMessage = failure_;
            return false;
        }
        *connection = connections_[next_++];
        return true;
    }
    bool TryBuildPeerConnection(std::shared_ptr<IRtcPeerConnection>*, std::string*) const override { return false; }
    std::shared_ptr<IRtcPeerConnection> HardAssertBuildThreadSafeRtcPeerConnection() override { return nullptr; }

private:
    const std::shared_ptr<EventLog> log_;
    const std::vector<std::shared_ptr<IRtcPeerConnection>> connections_;
    const std::string failure_;
    size_t next_ = 0;
};

class FakeBuilderFactory : public IRtcPeerConnectionBuilderFactory {
public:
    std::shared_ptr<IRtcPeerConnectionBuilder> CreatePeerConnectionBuilder() const override {
        log->Add("new builder");
        return std::make_shared<FakeBuilder>(log, connections, failure);
    }

    std::shared_ptr<EventLog> log = std::make_shared<EventLog>();
    std::vector<std::shared_ptr<IRtcPeerConnection>> connections;
    std::string failure = "no connection";
};

// Returns the next pipeline and paths, or throws a TavrinException when told to.
class FakeArchiveRequestHandler : public IArchiveRequestHandler {
public:
    std::vector<std::string> HandleArchiveRequest(const ArchiveRequestParametersType& parameters,
                                                  const std::shared_ptr<IRtcPeerConnection>&,
                                                  std::shared_ptr<IArchivePipeline>* pipeline) override {
        requests.push_back(parameters);
        if (throws) {
            throw system::TavrinException("archive refused", __FILE__, __LINE__);
        }
        *pipeline = nextPipeline;
        return {parameters.directory + "/" + parameters.fileName + "-" + std::to_string(requests.size())};
    }

    std::vector<ArchiveRequestParametersType> requests;
    std::shared_ptr<IArchivePipeline> nextPipeline;
    bool throws = false;
};

class SessionRequestHandlerTest : public testing::Test {
protected:
    SessionRequestHandlerTest() {
        // A certificate that exists already, limited to its first value: delivered at subscription, then complete.
        certificate_ =
            observableFactory_
                ->CreateBehaviorSubject<CertificatePointer, std::exception>(std::make_shared<FakeCertificate>())
                ->Take(1);
    }

    std::shared_ptr<SessionRequestHandler> MakeHandler(
        const std::shared_ptr<SessionRequestHandler::CertificateObservable>& certificates) {
        return std::make_shared<SessionRequestHandler>(
            std::make_shared<SessionFactory>(mutableDisposableFactory_), builderFactory_, manager_, certificates,
            archiveHandler_, std::make_shared<const statistics::TimeSeriesBuilderFactory>(clock_, nullptr, "webrtc"),
            nullptr, clock_, observableFactory_, disposableFactory_, logger_);
    }
    std::shared_ptr<SessionRequestHandler> MakeHandler() { return MakeHandler(certificate_); }

    std::shared_ptr<Session> NewSession(SessionRequestHandler& handler) {
        std::shared_ptr<Session> session;
        EXPECT_TRUE(handler.TryHandleCreateSessionRequest(&session));
        return session;
    }

    // Subscribes and records "connection <id>", "|" and "#<error>".
    std::unique_ptr<disposable::IDisposable> Subscribe(ISessionRequestHandler::PeerConnectionObservable& result) {
        return result.Subscribe({[this](const std::shared_ptr<IRtcPeerConnection>& connection) {
                                     delivered_->Add("connection " + std::to_string(connection->GetPeerConnectionId()));
                                 },
                                 [this] { delivered_->Add("|"); },
                                 [this](const std::string& error) { delivered_->Add("#" + error); }});
    }

    std::function<void()> Logging(const std::string& event) {
        return [log = delivered_, event] { log->Add(event); };
    }
    std::function<void(const std::string&)> LoggingFailure() {
        return [log = delivered_](const std::string& message) { log->Add("failure " + message); };
    }

    tavrin::test::ThreadingTestServices services_;
    std::shared_ptr<disposable::DisposableFactory> mutableDisposableFactory_ =
        std::make_shared<disposable::DisposableFactory>();
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory_ = mutableDisposableFactory_;
    std::shared_ptr<observable::ObservableUtilities> utilities_ =
        std::make_shared<observable::ObservableUtilities>(disposableFactory_);
    std::shared_ptr<observable::ObservableFactory> observableFactory_ =
        std::make_shared<observable::ObservableFactory>(utilities_, disposableFactory_);
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<FakeBuilderFactory> builderFactory_ = std::make_shared<FakeBuilderFactory>();
    std::shared_ptr<SessionManager> manager_ = std::make_shared<SessionManager>(services_.futureFactory);
    std::shared_ptr<FakeArchiveRequestHandler> archiveHandler_ = std::make_shared<FakeArchiveRequestHandler>();
    std::shared_ptr<SessionRequestHandler::CertificateObservable> certificate_;
    std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("SessionRequestHandlerTest", boost::none, false);
    std::shared_ptr<EventLog> delivered_ = std::make_shared<EventLog>();
    std::shared_ptr<EventLog> connectionLog_ = std::make_shared<EventLog>();
};

TEST_F(SessionRequestHandlerTest, SessionsAreNumberedFromZeroAndListedInAscendingOrder) {
    auto handler = MakeHandler();
    std::vector<std::shared_ptr<Session>> sessions;
    for (int i = 0; i < 3; ++i) {
        sessions.push_back(NewSession(*handler));
        EXPECT_EQ(sessions.back()->GetSessionId(), static_cast<uint64_t>(i));
    }
    std::vector<uint64_t> ids{42};
    ASSERT_TRUE(handler->TryHandleListSessions(nullptr, &ids));
    EXPECT_EQ(ids, (std::vector<uint64_t>{0, 1, 2}));

    EXPECT_TRUE(
        handler->TryHandleDeleteSession(sessions[1], Logging("success"), LoggingFailure(), Logging("completion")));
    ASSERT_TRUE(handler->TryHandleListSessions(nullptr, &ids));
    EXPECT_EQ(ids, (std::vector<uint64_t>{0, 2}));

    std::shared_ptr<Session> found;
    EXPECT_TRUE(handler->TryGetSession(2, &found));
    EXPECT_EQ(found, sessions[2]);
    EXPECT_FALSE(handler->TryGetSession(1, &found));
    EXPECT_EQ(found, sessions[2]) << "a miss leaves the out-parameter as it was";
}

TEST_F(SessionRequestHandlerTest, DeletingASessionTwiceReportsTheSecondThroughFailureThenCompletion) {
    auto handler = MakeHandler();
    auto session = NewSession(*handler);
    session->AddPeerConnection(MakeConnection(7, connectionLog_, services_.futureFactory));
    EXPECT_TRUE(handler->TryHandleDeleteSession(session, Logging("success"), LoggingFailure(), Logging("completion")));
    EXPECT_TRUE(handler->TryHandleDeleteSession(session, Logging("success"), LoggingFailure(), Logging("completion")));
    EXPECT_EQ(delivered_->Events(),
              (Events{"success", "completion", "failure Unable to find session [0]", "completion"}));
    EXPECT_EQ(connectionLog_->Events(), (Events{"cleanup 7", "close 7"}));
}

TEST_F(SessionRequestHandlerTest, NothingIsBuiltBeforeASubscriptionAndEachSubscriptionBuildsAgain) {
    builderFactory_->connections = {MakeConnection(5, connectionLog_, services_.futureFactory),
                                    MakeConnection(6, connectionLog_, services_.futureFactory)};
    auto handler = MakeHandler();
    auto session = NewSession(*handler);
    NewSession(*handler);
    auto second = NewSession(*handler);

    auto result = handler->HandleCreatePeerConnectionRequest(second, std::make_shared<RtcSocketOptions>(),
                                                             std::make_shared<RtcConfiguration>());
    // The builder is prepared at call time, under the session's statistics namespace.
    EXPECT_EQ(builderFactory_->log->Events(),
              (Events{"new builder", "statistics webrtc/2", "socket options", "configuration"}));
    std::shared_ptr<IRtcPeerConnection> found;
    EXPECT_FALSE(second->TryGetPeerConnection(5, &found));

    auto first = Subscribe(*result);
    EXPECT_EQ(delivered_->Events(), (Events{"connection 5", "|"}));
    EXPECT_TRUE(handler->TryGetPeerConnection(second, 5, &found));
    EXPECT_EQ(found->GetPeerConnectionId(), 5u);

    auto again = Subscribe(*result);
    EXPECT_EQ(delivered_->Events(), (Events{"connection 5", "|", "connection 6", "|"}));
    EXPECT_TRUE(second->TryGetPeerConnection(6, &found));
    EXPECT_EQ(builderFactory_->log->Events(), (Events{"new builder", "statistics webrtc/2", "socket options",
                                                      "configuration", "certificate", "build", "certificate", "build"}))
        << "both subscriptions build on the one builder";
    EXPECT_FALSE(session->TryGetPeerConnection(5, &found));
}

TEST_F(SessionRequestHandlerTest, ACertificateThatArrivesLaterBuildsWhenItIsPublished) {
    builderFactory_->connections = {MakeConnection(9, connectionLog_, services_.futureFactory)};
    auto pending = observableFactory_->CreateSubject<CertificatePointer, std::exception>();
    auto handler = MakeHandler(pending);
    auto session = NewSession(*handler);
    auto result = handler->HandleCreatePeerConnectionRequest(session, nullptr, nullptr);
    auto subscription = Subscribe(*result);
    EXPECT_TRUE(delivered_->Events().empty());

    clock_->Advance(std::chrono::milliseconds(30));
    pending->OnNext(std::make_shared<FakeCertificate>());
    EXPECT_EQ(delivered_->Events(), (Events{"connection 9"}));
    pending->OnCompleted();
    EXPECT_EQ(delivered_->Events(), (Events{"connection 9", "|"}));
    std::shared_ptr<IRtcPeerConnection> found;
    EXPECT_TRUE(session->TryGetPeerConnection(9, &found));
}

TEST_F(SessionRequestHandlerTest, FailuresReachTheSubscriberAsTextAndLeaveTheSessionUnchanged) {
    struct Case {
        const char* name;
        bool certificateFails;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"builder refuses", false, "#no connection"},
        {"certificate fails", true, "#Error while waiting on Tls Certificate and Rsa Key [x ]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        delivered_ = std::make_shared<EventLog>();
        std::shared_ptr<SessionRequestHandler::CertificateObservable> certificates = certificate_;
        if (c.certificateFails) {
            certificates = observableFactory_->CreateObservable<CertificatePointer, std::exception>(
                [](const std::shared_ptr<observable::ISubscriber<CertificatePointer, std::exception>>& subscriber)
                    -> std::unique_ptr<disposable::IDisposable> {
                    subscriber->OnError(std::runtime_error("x"));
                    return std::make_unique<disposable::NullDisposable>();
                });
        }
        auto handler = MakeHandler(certificates);
        auto session = NewSession(*handler);
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        auto subscription = Subscribe(*handler->HandleCreatePeerConnectionRequest(session, nullptr, nullptr));
        EXPECT_EQ(delivered_->Events(), (Events{c.expected}));
        EXPECT_TRUE(session->GetPeerConnections().GetKeysVector().empty());
        EXPECT_EQ(warnings.Count("Error while waiting on Tls Certificate and Rsa Key [x ]"),
                  c.certificateFails ? 1u : 0u);
    }
}

TEST_F(SessionRequestHandlerTest, ArchiveRequestsRegisterTheFirstPipelineOfAConnection) {
    auto handler = MakeHandler();
    NewSession(*handler);
    auto session = NewSession(*handler);
    auto connection = MakeConnection(4, connectionLog_, services_.futureFactory);
    auto firstPipeline =
        std::make_shared<FakeArchivePipeline>("first", connectionLog_, FakeArchivePipeline::Behaviour::SucceedAtOnce);
    archiveHandler_->nextPipeline = firstPipeline;

    std::vector<std::string> paths{"stale"};
    ASSERT_TRUE(
        handler->TryHandlePeerConnectionArchiveRequest(session, connection, true, false, "/dir", "name", &paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"/dir/name-1"}));
    ASSERT_EQ(archiveHandler_->requests.size(), 1u);
    const ArchiveRequestParametersType& parameters = archiveHandler_->requests[0];
    EXPECT_EQ(parameters.sessionId, 1u);
    EXPECT_EQ(parameters.peerConnectionId, 4u);
    EXPECT_TRUE(parameters.archiveAudio);
    EXPECT_FALSE(parameters.archiveVideo);

    archiveHandler_->nextPipeline =
        std::make_shared<FakeArchivePipeline>("second", connectionLog_, FakeArchivePipeline::Behaviour::SucceedAtOnce);
    ASSERT_TRUE(
        handler->TryHandlePeerConnectionArchiveRequest(session, connection, false, true, "/dir", "name", &paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"/dir/name-2"}));
    std::shared_ptr<IArchivePipeline> stored;
    ASSERT_TRUE(session->TryGetArchivePipeline(4, &stored));
    EXPECT_EQ(stored, firstPipeline);
}

TEST_F(SessionRequestHandlerTest, AnArchiveRequestThatThrowsIsRefusedWithAWarning) {
    archiveHandler_->throws = true;
    auto handler = MakeHandler();
    auto session = NewSession(*handler);
    auto connection = MakeConnection(4, connectionLog_, services_.futureFactory);
    std::vector<std::string> paths{"kept"};
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    EXPECT_FALSE(handler->TryHandlePeerConnectionArchiveRequest(session, connection, true, true, "/d", "f", &paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"kept"}));
    EXPECT_EQ(warnings.Count("Failed to handle archive request with exception ["), 1u);
    EXPECT_TRUE(warnings.Contains("archive refused"));
    std::shared_ptr<IArchivePipeline> stored;
    EXPECT_FALSE(session->TryGetArchivePipeline(4, &stored));
}

TEST_F(SessionRequestHandlerTest, WithoutAnArchiveRequestHandlerArchiveRequestsAreRefused) {
    archiveHandler_ = nullptr;
    auto handler = MakeHandler();
    auto session = NewSession(*handler);
    std::vector<std::string> paths{"kept"};
    tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturedWarnings warnings;
    EXPECT_FALSE(handler->TryHandlePeerConnectionArchiveRequest(
        session, MakeConnection(4, connectionLog_, services_.futureFactory), true, true, "/d", "f", &paths));
    EXPECT_EQ(paths, (std::vector<std::string>{"kept"}));
}

TEST_F(SessionRequestHandlerTest, DeletingAConnectionReportsSuccessThenCompletionOnEveryPath) {
    auto handler = MakeHandler();
    auto session = NewSession(*handler);
    auto held = MakeConnection(3, connectionLog_, services_.futureFactory);
    session->AddPeerConnection(held);

    EXPECT_TRUE(handler->TryHandleDeletePeerConnection(session,
                                                       MakeConnection(8, connectionLog_, services_.futureFactory),
                                                       Logging("success"), LoggingFailure(), Logging("completion")));
    EXPECT_TRUE(handler->TryHandleDeletePeerConnection(session, held, Logging("success"), LoggingFailure(),
                                                       Logging("completion")));
    EXPECT_EQ(delivered_->Events(), (Events{"success", "completion", "success", "completion"}));
    EXPECT_EQ(connectionLog_->Events(), (Events{"cleanup 3", "close 3"}));
    std::shared_ptr<IRtcPeerConnection> found;
    EXPECT_FALSE(session->TryGetPeerConnection(3, &found));
}

}  // namespace
}  // namespace webrtc
}  // namespace tavrin
