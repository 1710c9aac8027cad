/*
 * Tests how a session moves between created, initialised, started and shut down, and how it
 * answers requests that arrive at the wrong moment or while it is busy. The tests run real
 * sessions against the test backend of the base fixture, whose permissions, app life cycle and
 * timers they steer by hand. Answers come back through callbacks that record into an Answers
 * object, and the test thread then waits for the n-th record. Things without a callback are
 * observed through captured log lines and the count of live contexts. Objects that a callback or a
 * log check refers to are declared before the session, so that they outlive it.
 */
#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/KovraSessionSecrets.h"
#include "Api/SdkContext.h"

#include "SessionFixture.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/KovraAdmin.h"
#include "Sdk/Kovra/KovraFactory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {
namespace {

using tavrin::common::RequestStatus;
using tavrin::sdk::api::kovra::KovraSessionSecrets;

// Adds nothing to the base; it gives these tests a suite name of their own, while the session
// helpers and the test doubles come from SessionFixture.
class KovraServerLifecycleTest : public SessionFixture {};

TEST_F(KovraServerLifecycleTest, TheFactoryRefusesATextThatIsNoUriAndWrapsTheSessionInTheLoggingDecorator) {
    try {
        tavrin::kovra::KovraFactory::CreateKovra("http://[not a uri");
        // FAIL returns from the test, so nothing below runs when the bad text was accepted.
        FAIL() << "no exception";
    } catch (const system::TavrinException& refused) {
        EXPECT_NE(std::string(refused.what()).find("Invalid kovraUri [http://[not a uri]: "), std::string::npos)
            << refused.what();
    }
    // Opened before the session and closed after it, since both the construction and the
    // destruction line are checked.
    tavrin::test::CapturingLogSink log;
    {
        const auto kovra = tavrin::kovra::KovraFactory::CreateKovra("");
        // The cast has to start from the unwrapped object: what the factory returns is the
        // decorator around the session.
        const auto admin = std::dynamic_pointer_cast<tavrin::kovra::KovraAdmin>(
            api::TransparentDecoratorHelper::Unwrap<tavrin::kovra::Kovra>(kovra));
        ASSERT_TRUE(admin);
        EXPECT_NE(admin.get(), static_cast<tavrin::kovra::KovraAdmin*>(nullptr));
        // Asked through the decorator; a session that was never started has an empty id.
        EXPECT_EQ(kovra->GetSessionId(), "");
    }
    // The search text starts at the closing bracket, so it matches whatever the log line has
    // inside the brackets.
    EXPECT_TRUE(log.Contains("] has been constructed"));
    EXPECT_TRUE(log.Contains("] has been destroyed"));
    EXPECT_EQ(api::SdkContext::GetLiveContextCount(), 0);
}

TEST_F(KovraServerLifecycleTest, InitializesAgainAfterShutdownAndStartsAgain) {
    const auto session = NewSession();
    // Shutting down a session that was never initialised must leave it usable for the rounds
    // below.
    session->Shutdown();
    // The second round repeats the first on the same object, so anything the first shutdown left
    // behind would show in it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        session->Initialize(Options());
        // Initialize and Shutdown are each called twice per round. The checks come after the
        // second Shutdown, so they hold for paired calls and say nothing about the state between
        // the two.
        session->Initialize(Options());
        Answers answers;
        session->Start(AuthToken(), answers.Authentication(), nullptr, nullptr);
        const auto answer = answers.Wait();
        EXPECT_EQ(answer.status, RequestStatus::kOk);
        EXPECT_EQ(session->GetSessionId(), answer.text);
        session->Shutdown();
        session->Shutdown();
        EXPECT_EQ(session->GetSessionId(), "");
        Answers late;
        session->Start(AuthToken(), late.Authentication(), nullptr, nullptr);
        // The count is read before any waiting, so the refusal has to be delivered inside the call
        // to Start.
        EXPECT_EQ(late.Count(), 1u);
        EXPECT_EQ(late.Wait().status, RequestStatus::kNotInitialized);
    }
}

TEST_F(KovraServerLifecycleTest, TheObservableSessionIdReplaysTheLatestIdAlsoAfterShutdown) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    const auto observable = session->GetObservableSessionId();
    // Both calls return the same object, so observers of one session share one source.
    EXPECT_EQ(observable, session->GetObservableSessionId());
    // The session is started, yet the observable reports no current value and GetValue throws. The
    // id reaches an observer through Subscribe alone, which is why the rest of the test
    // subscribes.
    EXPECT_FALSE(observable->HasValue());
    EXPECT_EQ(observable->GetValueOrDefault(), "");
    EXPECT_THROW(observable->GetValue(), system::TavrinException);
    Answers seen;
    // Runs on whatever thread delivers the change and refers to the local Answers, which is
    // declared before both subscriptions and so is destroyed after them.
    const auto record = [&seen](const tavrin::common::ObservableChange<std::string>& change) {
        seen.Record(RequestStatus::kOk, change.value, nullptr);
    };
    auto subscription = observable->Subscribe(record);
    EXPECT_EQ(seen.Wait(1).text, sessionId);
    // The first subscription is still active here. Had the shutdown published an empty id, that
    // would be record 2 and the last check would fail.
    session->Shutdown();
    // Dropped before the second subscription, so that record 2 can come from the replay to the new
    // observer.
    subscription.reset();
    auto late = observable->Subscribe(record);
    EXPECT_EQ(seen.Wait(2).text, sessionId);
}

TEST_F(KovraServerLifecycleTest, AShutdownThatTimedOutReleasesOnlyItsOwnInitializationWhenItRunsLate) {
    tavrin::test::CapturingLogSink log;
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    // The API thread stays busy in the background handling until the permissions answer.
    permissions_->playAudio = false;
    permissions_->Close();
    lifeCycle_->EnterBackground();
    // Shutdown must find the API thread already held. Without this wait its work could run before
    // the background handling and finish in time.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return permissions_->IsAsked(); }));
    {
        // Limited to this scope, which covers the one call that is expected to raise the time-out
        // assertion.
        tavrin::test::ExpectedDebugAssertions timedOut;
        const auto before = std::chrono::steady_clock::now();
        session->Shutdown();
        EXPECT_GE(std::chrono::steady_clock::now() - before, KovraServer::kShutdownTimeout);
        EXPECT_EQ(timedOut.CountContaining("Timed out while waiting on shutdown"), 1u);
    }
    // The shutdown gave up waiting, but its work is still queued behind the blocked handling.
    EXPECT_FALSE(log.Contains("KovraServer has shut down"));

    // Initialised again while the release of the first initialisation is still pending; this
    // overlap is what the test is about.
    session->Initialize(Options());
    Answers started;
    session->Start(AuthToken(), started.Authentication(), nullptr, nullptr);
    const std::string second = started.Wait().text;
    ASSERT_FALSE(second.empty());

    // The late release runs now; the second initialisation keeps its connection.
    permissions_->Open();
    // The second initialisation has not been shut down, so this line can come from the late
    // release alone.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return log.Contains("KovraServer has shut down"); }));
    std::shared_ptr<tavrin::kovra::Publisher> publisher;
    // Publishing needs a working connection, so it proves more than the unchanged id checked after
    // it.
    EXPECT_FALSE(PublishRemote(session, second, &publisher).empty());
    EXPECT_EQ(session->GetSessionId(), second);
}

TEST_F(KovraServerLifecycleTest, AFailedInitializeLeavesNothingBehindAndCanBeRetried) {
    int calls = 0;
    // Copied to a local so that the lambda below holds the timers itself and does not reach
    // through the fixture.
    const auto timers = timers_;
    // Built by hand because the test needs its own services factory: the first call throws, the
    // second returns the normal services with the test timers put in. The counter is captured by
    // reference and is declared before the session that holds the lambda.
    auto session = std::make_shared<KovraServer>(
        system::Uri(backend_->GetBaseUri()), api::SdkContextProvider::instance_,
        std::make_shared<observable::ObservableFactory>(
            std::make_shared<observable::ObservableUtilities>(std::make_shared<const disposable::DisposableFactory>()),
            std::make_shared<const disposable::DisposableFactory>()),
        nullptr, [&calls, timers](const std::shared_ptr<api::kovra::ISdkContext>& context) {
            if (++calls == 1) {
                throw std::runtime_error("no services yet");
            }
            auto services = api::kovra::KovraSessionServices::ForContext(context);
            services.timerFactory = timers;
            return services;
        });
    // The factory's own exception type must come through Initialize unchanged.
    EXPECT_THROW(session->Initialize(Options()), std::runtime_error);
    // The context that the failed attempt counted a start on is gone again.
    EXPECT_TRUE(tavrin::test::WaitUntil([] { return api::SdkContext::GetLiveContextCount() == 0; }));
    Answers refused;
    session->Start(AuthToken(), refused.Authentication(), nullptr, nullptr);
    // A failed Initialize counts as none: Start is refused exactly as on a session that was never
    // initialised.
    EXPECT_EQ(refused.Wait().status, RequestStatus::kNotInitialized);

    session->Initialize(Options());
    Answers answers;
    session->Start(AuthToken(), answers.Authentication(), nullptr, nullptr);
    EXPECT_EQ(answers.Wait().status, RequestStatus::kOk);
    // No Shutdown comes first, so dropping the last reference has to release the context by
    // itself.
    session.reset();
    EXPECT_TRUE(tavrin::test::WaitUntil([] { return api::SdkContext::GetLiveContextCount() == 0; }));
}

TEST_F(KovraServerLifecycleTest, ASessionReleasedInsideItsOwnCallbackShutsDownOnAnotherThread) {
    tavrin::test::CapturingLogSink log;
    // Outside the inner scope, because the callback records into it after the local session
    // pointer is gone.
    Answers answers;
    {
        auto session = NewSession();
        // Clears the references the fixture keeps, which would otherwise hold the session alive
        // past the callback.
        sessions_.clear();
        session->Initialize(Options());
        // The callback's own copy of the session is the last one once this scope has dropped its own.
        session->Start(AuthToken(), answers.Authentication(), nullptr, nullptr);
    }
    EXPECT_EQ(answers.Wait().status, RequestStatus::kOk);
    // Polled, because the shutdown goes on elsewhere after the callback has recorded its answer.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return log.Contains("KovraServer has shut down"); }));
    EXPECT_TRUE(tavrin::test::WaitUntil([] { return api::SdkContext::GetLiveContextCount() == 0; }));
    EXPECT_TRUE(log.Contains("] has been destroyed"));
}

TEST_F(KovraServerLifecycleTest, TheSessionIsIdleOnceNoPublisherOrSubscriberIsListed) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    const auto idle = session->GetObservableIsIdleStatus();
    EXPECT_TRUE(idle->GetValue());
    std::shared_ptr<tavrin::kovra::Publisher> publisher;
    const std::string origin = PublishRemote(session, sessionId, &publisher);
    // The status follows the publisher with a delay, so it is polled and not read once.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return !idle->GetValue(); }));

    Answers subscribed;
    tavrin::kovra::SubscribeOptions options;
    options.OriginStreamId = origin;
    session->Subscribe(StreamToken(sessionId, origin), subscribed.Subscription(), options);
    // The answer carries an untyped object; the static cast relies on this being the callback of a
    // Subscribe, whose object is a media stream.
    auto stream = std::static_pointer_cast<tavrin::kovra::MediaStream>(subscribed.Wait().object);
    ASSERT_TRUE(stream);
    // A stopped stream leaves its table once the backend reports it ended; the session is idle when both have.
    stream->Stop("viewer left");
    // A wrong change to idle would need time to show, so the check waits a little. The publisher
    // is still listed and must keep the session busy.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(idle->GetValue());
    publisher->Stop("done");
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return idle->GetValue(); }));
}

TEST_F(KovraServerLifecycleTest, EnteringTheBackgroundStopsWhatThePermissionsDoNotAllowWithoutBlocking) {
    struct Case {
        const char* name;
        bool playAudio;
        bool recordAudio;
        // The expected result. In the three rows it is the opposite of recordAudio; playAudio has
        // no effect on the publisher.
        bool publisherStopped;
    };
    const std::vector<Case> cases = {
        {"all allowed", true, true, false},
        {"no recording", true, false, true},
        {"no playback", false, true, false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        // Set before the app enters the background, since that is when the permissions are asked.
        permissions_->playAudio = test.playAudio;
        permissions_->recordAudio = test.recordAudio;
        // A new sink for each row, so that a line logged by an earlier row cannot satisfy this
        // one's checks.
        tavrin::test::CapturingLogSink log;
        std::string sessionId;
        const auto session = StartedSession(&sessionId);
        std::shared_ptr<tavrin::kovra::Publisher> publisher;
        PublishRemote(session, sessionId, &publisher);
        const auto before = std::chrono::steady_clock::now();
        lifeCycle_->EnterBackground();
        // Bounds the call itself; stopping the publisher may take longer and is waited for below.
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        EXPECT_TRUE(log.Contains("App entered background"));
        if (test.publisherStopped) {
            EXPECT_TRUE(tavrin::test::WaitUntil([&] { return publisher->HasEnded(); }));
            EXPECT_TRUE(log.Contains("App does not have permission to record audio while in background"));
        } else {
            // Nothing signals that a publisher was left alone, so the test allows some time for a
            // wrong stop to appear.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(publisher->HasEnded());
        }
        // Brings the shared life cycle back to the foreground before the next row enters the
        // background again.
        lifeCycle_->EnterForeground();
        EXPECT_TRUE(log.Contains("App entering foreground"));
        session->Shutdown();
    }
}

TEST_F(KovraServerLifecycleTest, AFullApiQueueRefusesWithCapacityOnTheCallersThread) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    permissions_->playAudio = false;
    permissions_->Close();
    lifeCycle_->EnterBackground();
    // With the API thread held here, nothing leaves the queue during the loop below.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return permissions_->IsAsked(); }));

    tavrin::test::ExpectedDebugAssertions refusals;
    Answers answers;
    // 20 calls more than the queue can hold, so at least 20 must be refused; more are if other
    // work already takes up places.
    constexpr size_t kCalls = KovraServer::kDispatcherCapacity + 20;
    for (size_t call = 0; call < kCalls; ++call) {
        session->Subscribe(StreamToken(sessionId, "none"), answers.Subscription(), {});
    }
    // What the queue could not take was answered inside the calls.
    const size_t refused = answers.Count();
    EXPECT_GE(refused, kCalls - KovraServer::kDispatcherCapacity);
    for (size_t n = 1; n <= refused; ++n) {
        const auto answer = answers.Wait(n);
        EXPECT_EQ(answer.status, RequestStatus::kCapacity);
        // A thread name without "Kovra-" shows that the refusal came on the caller's thread and
        // not on one of the session's.
        EXPECT_EQ(answer.thread.find("Kovra-"), std::string::npos) << answer.thread;
    }
    EXPECT_GE(refusals.CountContaining("refused"), refused);
    permissions_->Open();
    // The queued ones still run; what the full queue kept from them later is answered by their time-out. Each
    // call is answered once.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    timers_->AdvanceBy(std::chrono::seconds(18));
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return answers.Count() == kCalls; }, std::chrono::seconds(30)));
    // A second jump and a short pause would bring out a call answered twice; the count must stay
    // at kCalls.
    timers_->AdvanceBy(std::chrono::seconds(18));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(answers.Count(), kCalls);
    session->Shutdown();
}

TEST_F(KovraServerLifecycleTest, AdministrativeRequestsTravelOverTheSessionAndFailOnceWhenRefused) {
    std::string sessionId;
    const auto session = StartedSession(&sessionId);
    Answers answers;
    // Shared by three requests. Each answer is awaited before the next request goes out, so answer
    // n belongs to request n.
    const auto record = [&answers](const std::shared_ptr<tavrin::kovra::Kovra>&, const RequestStatus& status,
                                   const std::string& token) { answers.Record(status, token, nullptr); };
    session->IssueAuthenticationToken(backend_->GetApplicationId(), backend_->GetSecret(), record, {});
    const auto issued = answers.Wait(1);
    EXPECT_EQ(issued.status, RequestStatus::kOk);
    // The first 7 characters are the prefix "DIGEST:"; an empty token would compare unequal too.
    EXPECT_EQ(issued.text.compare(0, 7, "DIGEST:"), 0);
    session->IssueAuthenticationToken(backend_->GetApplicationId(), "wrong secret", record, {});
    EXPECT_EQ(answers.Wait(2).status, RequestStatus::kUnauthorized);
    session->IssueStreamToken(backend_->GetApplicationId(), backend_->GetSecret(), "", record, "", {});
    EXPECT_EQ(answers.Wait(3).status, RequestStatus::kBadRequest);

    std::vector<std::string> listed;
    Answers lists;
    session->ListStreams(
        backend_->GetApplicationId(), backend_->GetSecret(),
        [&](const std::shared_ptr<tavrin::kovra::Kovra>&, const RequestStatus& status,
            const std::vector<std::string>& ids) {
            listed = ids;
            lists.Record(status, "", nullptr);
        },
        {}, "", 10);
    EXPECT_EQ(lists.Wait().status, RequestStatus::kOk);

    // A request the backend never answers fails when the session stops, not never.
    testbackend::FaultKnobs knobs;
    // The fault is bound to this request type, so other traffic still gets its replies.
    knobs.requestType = "cluster.PingService";
    knobs.dropReply = true;
    backend_->SetFaults(knobs);
    // Taken before the ping, so that the wait below sees exactly one more request arrive.
    const size_t pingsBefore = CountRequests("cluster.PingService");
    Answers pings;
    session->Ping(
        [&pings](const std::shared_ptr<tavrin::kovra::Kovra>&, const RequestStatus& status, const std::string& service,
                 uint64_t cookie, const std::chrono::milliseconds&) {
            pings.Record(status, service + "/" + std::to_string(cookie), nullptr);
        },
        "chat", 42);
    // Stop must come after the backend has the ping; otherwise the ping might fail for not having
    // been sent, which is another case.
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return CountRequests("cluster.PingService") == pingsBefore + 1; }));
    session->Stop();
    const auto ping = pings.Wait(1, std::chrono::seconds(10));
    EXPECT_NE(ping.status, RequestStatus::kOk);
    // The failed answer still carries the caller's own service name and cookie, so a caller can
    // tell which ping it was.
    EXPECT_EQ(ping.text, "chat/42");
    EXPECT_EQ(pings.Count(), 1u);
}

TEST_F(KovraServerLifecycleTest, EnumeratesTheSourceDevicesOfOneMediaTypeAndAnswersAnUnmappableTypeAtOnce) {
    const auto session = NewSession();
    std::vector<std::vector<tavrin::kovra::SourceDeviceInfo>> lists;
    Answers answers;
    const auto record = [&](const std::shared_ptr<tavrin::kovra::Kovra>&,
                            const std::vector<tavrin::kovra::SourceDeviceInfo>& devices) {
        // Stored before the answer is recorded, because recording is what lets the waiting test go
        // on to read the list.
        lists.push_back(devices);
        answers.Record(RequestStatus::kOk, "", nullptr);
    };
    session->EnumerateSourceDevices(record, tavrin::kovra::MediaType::Video);
    // No wait: before Initialize the answer must come inside the call. The assertion also guards
    // the access to lists[0].
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_TRUE(lists[0].empty());

    session->Initialize(Options());
    const std::vector<tavrin::kovra::MediaType> types = {
        tavrin::kovra::MediaType::Audio, tavrin::kovra::MediaType::Video, static_cast<tavrin::kovra::MediaType>(7)};
    for (size_t index = 0; index < types.size(); ++index) {
        session->EnumerateSourceDevices(record, types[index]);
        // Answer 1 was the one before Initialize, so index 0 waits for answer 2. Waiting in each
        // round also keeps the callbacks from appending to the lists at the same time.
        const auto answer = answers.Wait(index + 2, std::chrono::seconds(5));
        EXPECT_NE(answer.thread.find("Kovra-CallbackDispatchQueue"), std::string::npos) << answer.thread;
    }
    // One list from before Initialize and three from the loop, so lists[index + 1] belongs to
    // types[index] and lists[3] to the value 7.
    ASSERT_EQ(lists.size(), 4u);
    for (size_t index = 0; index < 2; ++index) {
        // Checks what is found and demands no device, so it also passes on a machine that has
        // none.
        for (const auto& device : lists[index + 1]) {
            EXPECT_EQ(device.mediaType, types[index]) << device;
            EXPECT_FALSE(device.id.empty()) << device;
        }
    }
    EXPECT_TRUE(lists[3].empty());
}

// A log record as the logging core hands it to a sink.
class Record : public logging::ILogRecord {
public:
    // The stamp is an offset from a fixed day, so two records built with the same number share it
    // exactly, which the real clock could not promise.
    Record(int64_t microseconds, std::string message)
        : time_(boost::posix_time::ptime(boost::gregorian::date(2026, 1, 1)) +
                boost::posix_time::microseconds(microseconds)),
          message_(std::move(message)) {}

    // The getters hand out references into the record. The test passes temporaries, so these are
    // valid only until Consume returns.
    boost::optional<const std::string&> GetChannel() const override { return channel_; }
    const std::string& GetScope() const override { return scope_; }
    boost::optional<const boost::posix_time::ptime&> GetTimeStamp() const override { return time_; }
    boost::optional<const logging::LogLevel&> GetLogLevel() const override { return level_; }
    boost::optional<uint32_t> GetLogKey() const override { return boost::none; }
    const std::string& GetFormattedMessage() const override { return message_; }
    boost::optional<const std::string&> GetRawMessage() const override { return message_; }

private:
    logging::LogLevel level_ = logging::LogLevel::Info;
    boost::posix_time::ptime time_;
    std::string message_;
    std::string channel_ = "session";
    std::string scope_;
};

TEST_F(KovraServerLifecycleTest, CollectsEveryLogLineKeptInMemoryAlsoThoseSharingATimeStamp) {
    const auto session = NewSession();
    Answers early;
    const auto record = [&early](const std::shared_ptr<tavrin::kovra::Kovra>&, const RequestStatus& status,
                                 const std::string& text) { early.Record(status, text, nullptr); };
    session->CollectLogMessages(record);
    // Collecting before Initialize is answered with a status and not with an exception, unlike the
    // null callback at the end.
    EXPECT_EQ(early.Wait().status, RequestStatus::kNotInitialized);

    session->Initialize(Options());
    memoryLog_->Consume(Record(10, "first"));
    memoryLog_->Consume(Record(20, "second"));
    // Shares stamp 20 with the record before it. A store that kept one line per stamp would lose
    // one of the two.
    memoryLog_->Consume(Record(20, "third, same microsecond"));
    Answers collected;
    session->CollectLogMessages([&collected](const std::shared_ptr<tavrin::kovra::Kovra>&, const RequestStatus& status,
                                             const std::string& text) { collected.Record(status, text, nullptr); });
    const auto answer = collected.Wait();
    EXPECT_EQ(answer.status, RequestStatus::kOk);
    const size_t first = answer.text.find("first");
    const size_t second = answer.text.find("second");
    const size_t third = answer.text.find("third, same microsecond");
    // Asserting the third alone is enough: a missing first or second gives npos, the largest
    // size_t, and fails one of the comparisons below.
    ASSERT_NE(third, std::string::npos) << answer.text;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    // With no callback there is nowhere to report a status, so the call itself throws.
    EXPECT_THROW(session->CollectLogMessages(nullptr), system::TavrinException);
}

TEST(KovraSessionSecretsTest, MasksEveryIcePasswordAndReadsOnlyDigestTokens) {
    // The mask runs up to the line end and keeps it, whether "\r\n" or "\n". Both "abc123" and
    // "zz" become three stars, so the length is hidden too, and the ice-ufrag line stays as it
    // was.
    EXPECT_EQ(KovraSessionSecrets::MaskIcePasswords("v=0\r\na=ice-pwd:abc123\r\na=ice-ufrag:u\r\na=ice-pwd:zz\n"),
              "v=0\r\na=ice-pwd:***\r\na=ice-ufrag:u\r\na=ice-pwd:***\n");
    // A password at the very end of the text has no line end after it and must be masked all the
    // same.
    EXPECT_EQ(KovraSessionSecrets::MaskIcePasswords("a=ice-pwd:tail"), "a=ice-pwd:***");
    EXPECT_EQ(KovraSessionSecrets::MaskIcePasswords("no password"), "no password");

    struct Case {
        const char* token;
        bool decodable;
    };
    // One row passes; the others each break one condition: nothing after the prefix, no prefix,
    // characters outside base64, and a prefix in lower case.
    for (const auto& test : std::vector<Case>{{"DIGEST:eyJhIjoxfQ==", true},
                                              {"DIGEST:", false},
                                              {"eyJhIjoxfQ==", false},
                                              {"DIGEST:not base64!", false},
                                              {"digest:eyJhIjoxfQ==", false}}) {
        EXPECT_EQ(KovraSessionSecrets::IsDecodableStreamToken(test.token), test.decodable) << test.token;
    }
}

}  // namespace
}  // namespace test
}  // namespace sdk
}  // namespace tavrin
