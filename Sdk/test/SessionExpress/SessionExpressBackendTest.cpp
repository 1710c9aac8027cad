#include "Api/Express/KovraExpress.h"
#include "Api/Express/PublishRemoteOptionsBuilder.h"
#include "Sdk/Express/KovraExpressFactory.h"

#include "../Api/Kovra/Session/SessionFixture.h"
#include "Common/Logging/Logger.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "SdkTest/SessionExpressOverSession.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

namespace {

constexpr const char* kSessionExpressCallbackThread = "Kovra-CallbackDispatchQueue";
constexpr const char* kSessionExpressSourceUri = "rtmp://media.example.com/live/one";

// Session Express objects over sessions of the embedded backend, authenticated with a token it minted;
// stream tokens are minted for the session once it is online (no admin client).
class SessionExpressBackendTest : public SessionFixture {
protected:
    void TearDown() override {
        for (auto& express : expresses_) {
            std::weak_ptr<api::express::KovraExpress> weak = express;
            express.reset();
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return weak.expired(); }));
        }
        expresses_.clear();
        SessionFixture::TearDown();
    }

    std::shared_ptr<api::express::KovraExpress> NewExpress() {
        auto express =
            CreateSessionExpressOverSession(NewSession(), backend_->GetBaseUri(), boost::none, Options(), AuthToken(),
                                            std::make_shared<logging::Logger>("Express", boost::none, false))
                .express;
        expresses_.push_back(express);
        return express;
    }

    // Waits until the object is online; its session id.
    std::string Online(const std::shared_ptr<api::express::KovraExpress>& express) {
        Answers online;
        express->WaitForOnline([&online] { online.Record(RequestStatus::kOk, "online", nullptr); });
        EXPECT_EQ(online.Wait().status, RequestStatus::kOk);
        return express->GetKovra()->GetSessionId();
    }

    static tavrin::express::KovraExpress::PublishCallback Publication(Answers* answers) {
        return [answers](const RequestStatus& status,
                         const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
            answers->Record(status, publisher ? publisher->GetStreamId() : "", publisher);
        };
    }
    static tavrin::express::KovraExpress::SubscribeCallback Subscription(Answers* answers) {
        return [answers](const RequestStatus& status,
                         const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                         const std::shared_ptr<tavrin::kovra::Renderer>&) { answers->Record(status, "", subscriber); };
    }

    std::shared_ptr<const tavrin::express::PublishRemoteOptions> RemoteOptions(const std::string& sessionId) {
        api::express::PublishRemoteOptionsBuilder builder;
        builder.WithStreamUri(kSessionExpressSourceUri).WithStreamToken(StreamToken(sessionId));
        return builder.BuildPublishRemoteOptions();
    }

    std::vector<std::shared_ptr<api::express::KovraExpress>> expresses_;
    static uint32_t setupFailuresServed_;
};

uint32_t SessionExpressBackendTest::setupFailuresServed_ = 0;

// A publication and a subscription through the backend, each answered on the session's callback thread;
// the backend's status words for a failed set-up are retried or reach the callback.
TEST_F(SessionExpressBackendTest, PublishesRemotelySubscribesAndMeetsTheBackendsSetupStatuses) {
    const auto express = NewExpress();
    const std::string sessionId = Online(express);
    ASSERT_FALSE(sessionId.empty());

    Answers published;
    express->PublishRemote(RemoteOptions(sessionId), Publication(&published));
    const auto publication = published.Wait();
    ASSERT_EQ(publication.status, RequestStatus::kOk);
    EXPECT_EQ(publication.thread.rfind(kSessionExpressCallbackThread, 0), 0u) << publication.thread;
    const std::string origin = publication.text;
    ASSERT_FALSE(origin.empty());

    struct Row {
        const char* name;
        const char* statusWord;
        uint32_t failures;
        RequestStatus expected;
        size_t setups;
    };
    const Row rows[] = {
        {"accepted", nullptr, 0, RequestStatus::kOk, 1},
        {"capacity once, then accepted", "capacity", 1, RequestStatus::kOk, 2},
        // The token is refused; without an admin client no other can be had.
        {"unauthorized", "unauthorized", 1, RequestStatus::kBadRequest, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const tavrin::test::ExpectedDebugAssertions assertions;
        testbackend::FaultKnobs knobs;
        knobs.requestType = "kovra.SetupStream";
        if (row.statusWord) {
            // The backend counts the failures it served over its whole life.
            setupFailuresServed_ += row.failures;
            knobs.setupStreamStatusWord = std::string(row.statusWord);
            knobs.setupStreamFailures = setupFailuresServed_;
        }
        backend_->SetFaults(knobs);
        const size_t setupsBefore = CountRequests("kovra.SetupStream");
        Answers subscribed;
        auto builder = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
        builder->WithStreamId(origin).WithStreamToken(StreamToken(sessionId, origin));
        express->Subscribe(builder->BuildSubscribeOptions(), Subscription(&subscribed));
        const auto answer = subscribed.Wait();
        EXPECT_EQ(answer.status, row.expected);
        EXPECT_EQ(answer.object != nullptr, row.expected == RequestStatus::kOk);
        if (row.expected == RequestStatus::kOk) {
            EXPECT_EQ(answer.thread.rfind(kSessionExpressCallbackThread, 0), 0u) << answer.thread;
        }
        EXPECT_EQ(CountRequests("kovra.SetupStream") - setupsBefore, row.setups);
        subscribed.ReleaseObjects();
    }
    backend_->SetFaults(testbackend::FaultKnobs());
    published.ReleaseObjects();
}

// What the remote publication carries reaches the backend as the session sends it: the connect options
// (the room's among them) as the publication's tags, where the backend reads them, and "detached" among the
// stream options.
TEST_F(SessionExpressBackendTest, ARemotePublicationsConnectOptionsReachTheBackendAsItsTags) {
    const auto express = NewExpress();
    const std::string sessionId = Online(express);
    api::express::PublishRemoteOptionsBuilder builder;
    builder.WithStreamUri(kSessionExpressSourceUri)
        .WithStreamToken(StreamToken(sessionId))
        .WithConnectOptions({"room-id=room-1", "member-role=Presenter", "screen-name=Camera"})
        .WithExactFrameRateConstraint(30)
        .WithDetachedPublisher();
    Answers published;
    express->PublishRemote(builder.BuildPublishRemoteOptions(), Publication(&published));
    const auto publication = published.Wait();
    ASSERT_EQ(publication.status, RequestStatus::kOk);

    const auto publications = backend_->GetRemotePublications();
    ASSERT_FALSE(publications.empty());
    const auto& recorded = publications.back();
    EXPECT_EQ(recorded.streamId, publication.text);
    EXPECT_EQ(recorded.sourceUri, kSessionExpressSourceUri);
    EXPECT_EQ(recorded.connectOptions, std::vector<std::string>({"room-id=room-1", "member-role=Presenter",
                                                                 "screen-name=Camera", "source-uri-video-fps=30"}));
    EXPECT_NE(std::find(recorded.streamOptions.begin(), recorded.streamOptions.end(), "detached"),
              recorded.streamOptions.end());
    published.ReleaseObjects();
}

// The backend ends the subscribed stream with "maintenance": the subscription starts again by itself
// and the callback hears of it once more.
TEST_F(SessionExpressBackendTest, AStreamEndedForMaintenanceIsSubscribedAgain) {
    const auto express = NewExpress();
    const std::string sessionId = Online(express);
    Answers published;
    express->PublishRemote(RemoteOptions(sessionId), Publication(&published));
    auto publication = published.Wait();
    ASSERT_EQ(publication.status, RequestStatus::kOk);
    const std::string origin = publication.text;
    publication.object.reset();

    Answers subscribed;
    auto builder = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
    builder->WithStreamId(origin).WithStreamToken(StreamToken(sessionId, origin));
    express->Subscribe(builder->BuildSubscribeOptions(), Subscription(&subscribed));
    ASSERT_EQ(subscribed.Wait(1).status, RequestStatus::kOk);

    testbackend::FaultKnobs knobs;
    knobs.endReason = "maintenance";
    backend_->SetFaults(knobs);
    const size_t setupsBefore = CountRequests("kovra.SetupStream");
    // Releasing the publication ends it on the backend, which ends its subscribers with the reason.
    published.ReleaseObjects();
    subscribed.Wait(2);
    EXPECT_GE(subscribed.Count(), 2u) << "called back again";
    EXPECT_GE(CountRequests("kovra.SetupStream") - setupsBefore, 1u) << "a new set-up for the restart";
    backend_->SetFaults(testbackend::FaultKnobs());
    subscribed.ReleaseObjects();
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
