/*
 * Drives whole sessions against a test backend and checks what the caller gets back: the status,
 * the object or text, the thread and the number of answers. Each test starts a session, usually
 * publishes a remote URI, subscribes to it with a stream token and waits on an Answers collector
 * that its callbacks fill. Backend faults are set through the shared backend_ and must be in place
 * before the request they are to hit. Timeouts are reached by advancing the fake clock in timers_,
 * while real waits only give other threads time to run. Request counts grow over a test, so they
 * are compared with a value taken beforehand.
 */
#include "Api/Kovra/KovraServer.h"

#include "SessionFixture.h"

#include "SdkTest/MockMediaStream.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

namespace {

using tavrin::common::RequestStatus;
using testbackend::FaultKnobs;

// Matched as a substring of the recorded thread name, so a name with something before or after it
// still counts.
constexpr const char* kCallbackThread = "Kovra-CallbackDispatchQueue";

class KovraServerFlowTest : public SessionFixture {};

TEST_F(KovraServerFlowTest, StartsWithATokenOrTheApplicationSecretAndReportsOnlineAfterTheAnswer) {
    struct Case {
        const char* name;
        bool application;
        // A function rather than a string, so the token is made when its case runs and its expiry
        // is reckoned from that moment.
        std::function<std::string()> token;
        RequestStatus expected;
    };
    const std::vector<Case> cases = {
        {"token", false, [] { return AuthToken(); }, RequestStatus::kOk},
        {"application secret", true, [] { return std::string(); }, RequestStatus::kOk},
        {"forged token", false, [] { return std::string("DIGEST:bm90IGEgdG9rZW4="); }, RequestStatus::kUnauthorized},
        {"expired token", false,
         [] {
             testbackend::TokenClaims claims;
             claims.type = "auth";
             // One second in the past, with the type left as "auth", so the token is refused for
             // its age and not for its kind.
             claims.expires = NowMilliseconds() - 1000;
             return backend_->MintToken(claims);
         },
         RequestStatus::kUnauthorized},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const auto session = NewSession();
        session->Initialize(Options());
        Answers answers;
        // The application case authenticates with the id and secret; its empty token is never
        // passed on.
        if (test.application) {
            session->Start(backend_->GetApplicationId(), backend_->GetSecret(), answers.Authentication(),
                           answers.Event("online"), answers.Event("offline"));
        } else {
            session->Start(test.token(), answers.Authentication(), answers.Event("online"), answers.Event("offline"));
        }
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, test.expected);
        EXPECT_NE(answer.thread.find(kCallbackThread), std::string::npos) << answer.thread;
        if (test.expected == RequestStatus::kOk) {
            EXPECT_FALSE(answer.text.empty());
            // Authentication and events go into the same collector, so finding "online" as the
            // second answer proves that it came after the authentication answer. The text of that
            // first answer is the session id.
            EXPECT_EQ(answers.Wait(2).text, "online");
            EXPECT_EQ(session->GetSessionId(), answer.text);
        } else {
            EXPECT_TRUE(answer.text.empty());
        }
        session->Shutdown();
        // Holds for the refused cases too: after Shutdown the id is empty whether or not the
        // session ever came online.
        EXPECT_EQ(session->GetSessionId(), "");
    }
}

TEST_F(KovraServerFlowTest, PublishesARemoteUriSubscribesToItAndStopsBoth) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    std::shared_ptr<tavrin::kovra::Publisher> publisher;
    const std::string origin = PublishRemote(session, sessionId, &publisher);
    ASSERT_FALSE(origin.empty());

    Answers subscribed;
    tavrin::kovra::SubscribeOptions options;
    options.OriginStreamId = origin;
    const size_t answersBefore = CountRequests("kovra.SetRemoteDescription");
    // The blanks and the newline around the token are deliberate: the subscription must succeed in
    // spite of them.
    session->Subscribe("  " + StreamToken(sessionId, origin) + "\n", subscribed.Subscription(), options);
    const auto answer = subscribed.Wait();
    ASSERT_EQ(answer.status, RequestStatus::kOk);
    EXPECT_NE(answer.thread.find(kCallbackThread), std::string::npos) << answer.thread;
    // The answer carries its object without a static type, and this cast checks nothing at run
    // time. It relies on the collector's Subscription callback having stored a MediaStream.
    const auto stream = std::static_pointer_cast<tavrin::kovra::MediaStream>(answer.object);
    ASSERT_TRUE(stream);
    // The stream is delivered once the offer is set; the answer reaches the backend just after.
    EXPECT_TRUE(
        tavrin::test::WaitUntil([&] { return CountRequests("kovra.SetRemoteDescription") == answersBefore + 1; }));

    // Stopping the subscribed stream asks the backend to destroy it; the publisher is left running.
    const size_t destroysBefore = CountRequests("kovra.DestroyStream");
    stream->Stop("viewer left");
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return CountRequests("kovra.DestroyStream") == destroysBefore + 1; }));
    // Checked once the first destroy request has arrived, so a stop that also took the publisher
    // down would show here.
    EXPECT_FALSE(publisher->HasEnded());

    publisher->Stop("done");
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return publisher->HasEnded(); }));
    // Still measured from destroysBefore: one request for the subscriber and one for the publisher
    // make two.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return CountRequests("kovra.DestroyStream") == destroysBefore + 2; }));
}

// The HTTP round-trip time that the last endpoint discovery logged, in microseconds; -1 when none.
int64_t LoggedRoundTripTime(const tavrin::test::CapturingLogSink& log) {
    static const std::regex kLatency("Found nearest endpoint .* and latency \\[([0-9]+)us\\]");
    int64_t latency = -1;
    for (const auto& line : log.Lines()) {
        std::smatch match;
        // Each matching line overwrites the value, so after several discoveries the last one
        // counts. The captured group is digits only, so a logged latency is never negative and -1
        // stays free to mean none.
        if (std::regex_search(line.message, match, kLatency)) {
            latency = std::stoll(match[1].str());
        }
    }
    return latency;
}

TEST_F(KovraServerFlowTest, ASubscribedStreamRendersThroughTheSessionsRenderer) {
    // Must exist before the session starts, because endpoint discovery logs its latency during the
    // start.
    tavrin::test::CapturingLogSink discoveryLog;
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    const int64_t roundTripTime = LoggedRoundTripTime(discoveryLog);
    ASSERT_GE(roundTripTime, 0);
    std::shared_ptr<tavrin::kovra::Publisher> publisher;
    const std::string origin = PublishRemote(session, sessionId, &publisher);
    Answers subscribed;
    tavrin::kovra::SubscribeOptions options;
    options.OriginStreamId = origin;
    session->Subscribe(StreamToken(sessionId, origin), subscribed.Subscription(), options);
    const auto answer = subscribed.Wait();
    ASSERT_EQ(answer.status, RequestStatus::kOk);
    const auto stream = std::static_pointer_cast<tavrin::kovra::MediaStream>(answer.object);
    subscribed.ReleaseObjects();
    ASSERT_TRUE(stream);
    ASSERT_FALSE(stream->GetAudioTracks().empty());

    // A second sink, opened after the subscription, for the renderer's own messages.
    tavrin::test::CapturingLogSink log;
    tavrin::kovra::RendererOptions devices;
    devices.useNullAudioDevice = true;
    devices.useNullVideoDevice = true;
    auto renderer = stream->CreateRenderer(devices);
    ASSERT_TRUE(renderer);
    EXPECT_EQ(renderer->Start(), tavrin::kovra::RendererStartStatus::Ok);
    // The stream's latency monitor is a real one: its first source is half the endpoint's round-trip
    // time in whole milliseconds, halves up, and the render pipelines add theirs to it.
    const int64_t halfRoundTripTime = (roundTripTime / 1000 + 1) / 2;
    // Division drops the part below a millisecond first: 5400us gives 5, and (5 + 1) / 2 is 3. A
    // round trip of 900us gives 0, so the bound below would be met by no lag at all; this separate
    // check still demands a positive one.
    EXPECT_GT(renderer->GetStats().lag.count(), 0);
    EXPECT_GE(renderer->GetStats().lag.count(), halfRoundTripTime) << "round-trip time " << roundTripTime << "us";
    // The audio is muted through the renderer's own subscription to the track.
    renderer->MuteAudio();
    EXPECT_TRUE(renderer->IsAudioMuted());
    renderer->UnmuteAudio();
    EXPECT_FALSE(renderer->IsAudioMuted());
    renderer->Stop();
    // Destroyed before the log is searched, so messages from its teardown are covered as well.
    renderer.reset();
    EXPECT_FALSE(log.Contains("null renderer"));
    publisher->Stop("done");
}

TEST_F(KovraServerFlowTest, EndsTheSubscriberWithTheBackendsReasonWhenItsStreamEnds) {
    for (const std::string reason : {"ended", "censored", "maxtime", "app-background"}) {
        SCOPED_TRACE(reason);
        FaultKnobs knobs;
        knobs.endReason = reason;
        // Set before the session starts, so the reason is in force by the time the publication is
        // destroyed. Each pass replaces the knobs of the one before.
        backend_->SetFaults(knobs);
        // A new sink for each reason, so a line from an earlier pass cannot satisfy the search
        // below.
        tavrin::test::CapturingLogSink log;
        std::string sessionId;
        const auto session = StartedSession(&sessionId);
        std::shared_ptr<tavrin::kovra::Publisher> publisher;
        const std::string origin = PublishRemote(session, sessionId, &publisher);
        Answers subscribed;
        tavrin::kovra::SubscribeOptions options;
        options.OriginStreamId = origin;
        session->Subscribe(StreamToken(sessionId, origin), subscribed.Subscription(), options);
        const auto answer = subscribed.Wait();
        ASSERT_EQ(answer.status, RequestStatus::kOk);
        const auto stream = std::static_pointer_cast<tavrin::kovra::MediaStream>(answer.object);

        // Destroying the publication ends every subscriber on the backend.
        publisher->Stop("done");
        // On a stream HasEnded gives a state and not a bool, hence the comparison. The end arrives
        // from the backend after the publisher's Stop has returned, so it has to be waited for.
        EXPECT_TRUE(
            tavrin::test::WaitUntil([&] { return stream->HasEnded() != tavrin::kovra::StreamEndedState::NotEnded; }));
        // The state only shows that the stream ended; the log line shows that the backend's own
        // word for the reason came through.
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return log.Contains("ended for reason [" + reason + "]"); }));
        session->Shutdown();
    }
}

// Each case breaks one step of a subscription and expects exactly one answer with the mapped
// status. Only the silent backend needs the clock to move; in the other cases the answer must come
// while the fake clock stands still, which proves that the failure is not left to a timeout.
TEST_F(KovraServerFlowTest, BackendFaultsReachTheCallerOnceAndAtOnceWhereTheyCan) {
    struct Case {
        const char* name;
        const char* requestType;
        std::function<void(FaultKnobs*)> knob;
        // The fake clock is advanced by this much after the call.
        std::chrono::seconds advance;
        RequestStatus expected;
    };
    const std::vector<Case> cases = {
        {"mq.Error", "kovra.SetupStream", [](FaultKnobs* k) { k->errorReason = "capacity"; }, std::chrono::seconds(0),
         RequestStatus::kCapacity},
        {"status word", "kovra.SetupStream", [](FaultKnobs* k) { k->statusWord = "unauthorized"; },
         std::chrono::seconds(0), RequestStatus::kUnauthorized},
        {"no stream id", "kovra.SetupStream", [](FaultKnobs* k) { k->noStreamId = true; }, std::chrono::seconds(0),
         RequestStatus::kFailed},
        {"broken offer", "kovra.SetupStream", [](FaultKnobs* k) { k->brokenOffer = true; }, std::chrono::seconds(0),
         RequestStatus::kFailed},
        {"refused answer", "kovra.SetRemoteDescription", [](FaultKnobs* k) { k->statusWord = "invalid-description"; },
         std::chrono::seconds(0), RequestStatus::kFailed},
        {"silence", "kovra.SetupStream", [](FaultKnobs* k) { k->dropReply = true; }, std::chrono::seconds(18),
         RequestStatus::kTimeout},
    };
    // A status word the client does not know is reported as such, and then mapped to 500.
    tavrin::test::ExpectedDebugAssertions unknownStatusWords;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::string sessionId;
        const auto session = StartedSession(&sessionId);
        std::shared_ptr<tavrin::kovra::Publisher> publisher;
        const std::string origin = PublishRemote(session, sessionId, &publisher);
        FaultKnobs knobs;
        knobs.requestType = test.requestType;
        test.knob(&knobs);
        // Set only after the publication is up, so the fault hits the subscription under test and
        // not the steps that prepare it. The request type narrows it to one kind of message.
        backend_->SetFaults(knobs);

        Answers subscribed;
        tavrin::kovra::SubscribeOptions options;
        options.OriginStreamId = origin;
        const size_t setups = CountRequests("kovra.SetupStream");
        session->Subscribe(StreamToken(sessionId, origin), subscribed.Subscription(), options);
        if (test.advance.count() > 0) {
            // The request must have reached the backend before the clock moves; otherwise the jump
            // could pass before there is anything to time out. No answer may exist at this point,
            // and the 18 seconds then bring the timeout.
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return CountRequests("kovra.SetupStream") == setups + 1; }));
            EXPECT_EQ(subscribed.Count(), 0u);
            timers_->AdvanceBy(test.advance);
        }
        // These 10 seconds are real time, a limit for the answer to cross threads, and do not move
        // the fake clock.
        const auto answer = subscribed.Wait(1, std::chrono::seconds(10));
        EXPECT_EQ(answer.status, test.expected);
        EXPECT_FALSE(answer.object);
        // Another 20 fake seconds make a timer left armed by the failed request fire, and the
        // short real sleep lets its callback run. A second answer would raise the count above one.
        timers_->AdvanceBy(std::chrono::seconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(subscribed.Count(), 1u);
        // Cleared before the next pass, whose session start and publication need a working
        // backend.
        backend_->SetFaults(FaultKnobs());
        session->Shutdown();
    }
}

// Failures can come from two stages: endpoint discovery over HTTP, or the authentication request
// that follows it. Silence shows the difference: an unanswered authentication ends as a timeout,
// while unanswered discovery ends as a plain failure, like the 500 and 503 replies.
TEST_F(KovraServerFlowTest, StartFaultsAndDiscoveryFailuresReachTheAuthenticationCallbackOnce) {
    struct Case {
        const char* name;
        std::function<void(FaultKnobs*)> knob;
        std::chrono::seconds advance;
        RequestStatus expected;
    };
    const std::vector<Case> cases = {
        {"mq.Error", [](FaultKnobs* k) { k->errorReason = "unauthorized"; }, std::chrono::seconds(0),
         RequestStatus::kUnauthorized},
        {"status word", [](FaultKnobs* k) { k->statusWord = "capacity"; }, std::chrono::seconds(0),
         RequestStatus::kCapacity},
        {"silence", [](FaultKnobs* k) { k->dropReply = true; }, std::chrono::seconds(18), RequestStatus::kTimeout},
        {"discovery 500", [](FaultKnobs* k) { k->discoveryStatus = 500; }, std::chrono::seconds(0),
         RequestStatus::kFailed},
        {"discovery 503", [](FaultKnobs* k) { k->discoveryStatus = 503; }, std::chrono::seconds(0),
         RequestStatus::kFailed},
        {"discovery silent", [](FaultKnobs* k) { k->discoverySilent = true; }, std::chrono::seconds(15),
         RequestStatus::kFailed},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        FaultKnobs knobs;
        test.knob(&knobs);
        // The knob is applied first and then inspected. A case that leaves discovery alone, with
        // status 200 and not silent, is aimed at the authentication request; "discovery 503" fails
        // this test and keeps the default request type.
        if (!knobs.discoverySilent && knobs.discoveryStatus == 200) {
            knobs.requestType = "kovra.Authenticate";
        }
        backend_->SetFaults(knobs);
        const auto session = NewSession();
        session->Initialize(Options());
        Answers answers;
        // The online and offline callbacks are left null, so the collector can only receive the
        // authentication answer and the counts below are exact.
        session->Start(AuthToken(), answers.Authentication(), nullptr, nullptr);
        if (test.advance.count() > 0) {
            // Both silent cases come through here, and one of them never gets as far as a request
            // that could be counted. A fixed real delay therefore gives the session time to send
            // and begin waiting before the clock jumps.
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            EXPECT_EQ(answers.Count(), 0u);
            timers_->AdvanceBy(test.advance);
        }
        const auto answer = answers.Wait(1, std::chrono::seconds(10));
        EXPECT_EQ(answer.status, test.expected);
        EXPECT_TRUE(answer.text.empty());
        // As in the subscription faults, a timer still armed after the first answer would fire
        // here and show up as a second one.
        timers_->AdvanceBy(std::chrono::seconds(20));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(answers.Count(), 1u);
        backend_->SetFaults(FaultKnobs());
        session->Shutdown();
    }
}

// Covers the calls that fail on the session's state alone. They answer on the caller's thread
// before returning, unlike failures found later, which arrive on the callback queue.
TEST_F(KovraServerFlowTest, OperationsBeforeStartOrInitializeAnswerAtOnce) {
    const auto session = NewSession();
    Answers early;
    session->Subscribe("token", early.Subscription(), {});
    session->Start(AuthToken(), early.Authentication(), nullptr, nullptr);
    session->Publish("token", "rtmp://media.example.com/x", early.Publication(), {});
    // Read without waiting: all three answers must already be there when the calls return. The
    // loop below counts from 1 because Wait takes the ordinal of an answer, not an index.
    ASSERT_EQ(early.Count(), 3u);
    for (size_t n = 1; n <= 3; ++n) {
        EXPECT_EQ(early.Wait(n).status, RequestStatus::kNotInitialized);
    }
    // Stop on a session that was never initialized has to be harmless, and Initialize must still
    // work after it.
    session->Stop();

    session->Initialize(Options());
    Answers notStarted;
    session->Subscribe("token", notStarted.Subscription(), {});
    session->Publish("token", "rtmp://media.example.com/x", notStarted.Publication(), {});
    EXPECT_EQ(notStarted.Wait(1).status, RequestStatus::kNotStarted);
    EXPECT_EQ(notStarted.Wait(2).status, RequestStatus::kNotStarted);
    // The callback thread's name must be absent here, which shows that the answer did not go
    // through the queue.
    EXPECT_EQ(notStarted.Wait(2).thread.find(kCallbackThread), std::string::npos);

    // With no callback there is nowhere to deliver a status, so the call throws instead.
    EXPECT_THROW(session->Subscribe("token", nullptr, {}), system::TavrinException);
}

TEST_F(KovraServerFlowTest, PublishingAMediaStreamOfAnotherKindIsABadRequestAndSendsNothing) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    const size_t setups = CountRequests("kovra.SetupStream");
    Answers published;
    // The mock implements the stream interface but is not a stream the session can publish. The
    // token is a proper one, so the stream object is what gets refused.
    session->Publish(StreamToken(sessionId), std::make_shared<::testing::NiceMock<MockMediaStream>>(),
                     published.Publication(), {});
    const auto answer = published.Wait();
    EXPECT_EQ(answer.status, RequestStatus::kBadRequest);
    EXPECT_FALSE(answer.object);
    EXPECT_NE(answer.thread.find(kCallbackThread), std::string::npos) << answer.thread;
    // The count is unchanged once the answer is in, so the refusal was decided locally, without
    // asking the backend.
    EXPECT_EQ(CountRequests("kovra.SetupStream"), setups);
}

TEST_F(KovraServerFlowTest, NoTokenSecretOrIcePasswordReachesTheLog) {
    // Opened before the session exists, so everything from initialization to shutdown is captured.
    tavrin::test::CapturingLogSink log;
    std::vector<std::string> secrets;
    {
        std::string sessionId;
        const auto session = NewSession();
        session->Initialize(Options());
        Answers answers;
        const std::string token = AuthToken();
        secrets.push_back(token);
        secrets.push_back(backend_->GetSecret());
        session->Start(backend_->GetApplicationId(), backend_->GetSecret(), answers.Authentication(), nullptr, nullptr);
        sessionId = answers.Wait().text;
        std::shared_ptr<tavrin::kovra::Publisher> publisher;
        const std::string origin = PublishRemote(session, sessionId, &publisher);
        const std::string streamToken = StreamToken(sessionId, origin);
        secrets.push_back(streamToken);
        Answers subscribed;
        tavrin::kovra::SubscribeOptions options;
        options.OriginStreamId = origin;
        session->Subscribe(streamToken, subscribed.Subscription(), options);
        ASSERT_EQ(subscribed.Wait().status, RequestStatus::kOk);
        // Shut down before the lines are examined, so what the shutdown logs is searched too.
        session->Shutdown();
    }
    // An empty log would pass every search below without proving anything.
    ASSERT_FALSE(log.Lines().empty());
    bool sawDescription = false;
    for (const auto& line : log.Lines()) {
        for (const auto& secret : secrets) {
            // No 12 characters in a row of a secret (tokens share their "DIGEST:" prefix, so skip it).
            const size_t from = secret.compare(0, 7, "DIGEST:") == 0 ? 7 : 0;
            // Windows of 12 characters start every 6, so neighbours overlap by half. A token of 31
            // characters is searched from 7, 13 and 19, the last window ending exactly at 31. A
            // leaked run of 17 characters always contains a whole window, wherever it begins.
            for (size_t at = from; at + 12 <= secret.size(); at += 6) {
                EXPECT_EQ(line.message.find(secret.substr(at, 12)), std::string::npos) << line.message;
            }
        }
        const size_t password = line.message.find("a=ice-pwd:");
        if (password != std::string::npos) {
            sawDescription = true;
            // The marker is 10 characters long, so this looks at the start of the password's
            // value, which must already be masked.
            EXPECT_EQ(line.message.compare(password + 10, 3, "***"), 0) << line.message;
        }
    }
    // Guards the masking check: if no session description had been logged, the comparison above
    // would never have run.
    EXPECT_TRUE(sawDescription);
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
