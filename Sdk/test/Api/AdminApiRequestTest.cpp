/*
 * Tests the AdminApi client against a local TLS server, from the request it sends to the outcome a
 * subscriber sees. The fixture builds the client's services around a manual clock; a test scripts
 * the server's answers where it needs special ones, and Run subscribes and moves the clock until
 * the request ends. Received gathers tokens, errors and completions under a lock, since callbacks
 * may come on the client's threads. Tests that destroy the client or drop a subscription early
 * manage the subscription themselves instead of using Run.
 */
#include "Api/Authentication/AdminApi.h"

#include "AdminApiTestServer.h"
#include "Kovra/DiscoveryTestServices.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Random/IRandomFloatGenerator.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

using namespace std::chrono_literals;
using tavrin::common::RequestStatus;
using test::AdminApiTestServer;
using Answer = AdminApiTestServer::Answer;

constexpr const char* kApplicationId = "example-app";
// A quote and a backslash: the whole value is masked in logs, whatever it holds.
constexpr const char* kSecret = "s3cr\"et\\x";

// What one subscriber received.
struct Received {
    // Guards the vectors and completions while callbacks write them. The tests read them without
    // the lock, but only once the subscription has ended.
    std::mutex mutex;
    std::vector<std::string> tokens;
    std::vector<RequestStatus> errors;
    int completions = 0;
    // Counts endings, that is completions and errors, but not tokens, so waiting for a value above
    // zero means waiting for the end. It is atomic so that it can be polled without the lock.
    std::atomic<int> events{0};

    // The callbacks capture this, so a Received must outlive the subscription made from it.
    observable::Subscriber<std::string, RequestStatus> Subscriber() {
        return observable::Subscriber<std::string, RequestStatus>(
            [this](const std::string& token) {
                std::lock_guard<std::mutex> lock(mutex);
                tokens.push_back(token);
            },
            [this] {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    ++completions;
                }
                // Raised after the data has been written: a thread that sees the new count also
                // sees what the callback stored. The error callback keeps the same order.
                ++events;
            },
            [this](const RequestStatus& status) {
                {
                    std::lock_guard<std::mutex> lock(mutex);
                    errors.push_back(status);
                }
                ++events;
            });
    }
};

// The admin API's variables as given for the scope; all unset after.
class CredentialsInEnvironment {
public:
    // Clears first, so variables from the shell that runs the tests cannot leak in; with set false
    // the scope has no credentials at all. The environment belongs to the whole process, so these
    // scopes must not overlap: the end of an inner one would clear the values of the outer one.
    explicit CredentialsInEnvironment(bool set) {
        Clear();
        if (set) {
            setenv("TAVRIN_APPLICATION_ID", kApplicationId, 1);
            setenv("TAVRIN_SECRET", kSecret, 1);
        }
    }
    ~CredentialsInEnvironment() { Clear(); }

private:
    static void Clear() {
        unsetenv("TAVRIN_APPLICATION_ID");
        unsetenv("TAVRIN_SECRET");
        unsetenv("TAVRIN_ADMIN_API_URI");
    }
};

class AdminApiRequestTest : public ::testing::Test {
protected:
    using RequestBuilderFactory = tavrin::sdk::api::kovra::test::DiscoveryTestServices::RequestBuilderFactory;

    void SetUp() override {
        const auto& authority = tavrin::sdk::api::kovra::test::TestAuthority::Get();
        // An empty folder means that there are no certificates. The test is then skipped before
        // server_ exists.
        if (authority.folder.empty()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("openssl could not make the test certificates");
        }
        sslContext_ = authority.SslContext();
        // The server gets the same application id and secret that the environment scope gives the
        // client.
        server_ = std::make_unique<AdminApiTestServer>(authority.folder + "/server.pem",
                                                       authority.folder + "/server.key", kApplicationId, kSecret);
        // The observable utilities and the request builder factory both get timers_, so waits made
        // through either follow the test's manual clock.
        utilities_->Initialize(timers_);
        services_ = test::AdminApiTestServices(
            std::make_shared<const RequestBuilderFactory>(
                timers_, std::make_shared<const http::HttpSessionBuilderFactory>(sslContext_, threading_.futureFactory),
                sslContext_, std::make_shared<const http::DecoderFactory>(),
                std::make_shared<const http::EncoderFactory>()),
            std::make_shared<observable::ObservableFactory>(utilities_, threading_.disposableFactory),
            threading_.concurrentDispatcherFactory);
    }
    void TearDown() override {
        // Still null when SetUp skipped the test, as gtest runs TearDown even then.
        if (server_) {
            server_->Stop();
        }
    }

    // A client of the platform's admin API below the server, with the environment's credentials.
    std::shared_ptr<api::authentication::AdminApi> CreatePlatformClient(
        const boost::optional<std::chrono::seconds>& timeout = boost::none,
        const boost::optional<std::string>& data = boost::none) {
        // The variables are set only until this function returns, before any request is made, so
        // the client must read its credentials while it is being created.
        const CredentialsInEnvironment environment(true);
        std::shared_ptr<api::authentication::AdminApi> client;
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri("wss://localhost:" + std::to_string(server_->GetPort()) + "/ws"), boost::none, data,
            {{"X-Example", "header-value"}, {"X-Other", "other"}}, boost::none, boost::none, timeout, false, services_,
            logger_, &client));
        // EXPECT does not leave the function, so a failed creation comes back as null; that is why
        // callers assert the pointer before using it.
        return client;
    }

    // Makes a client with an explicit backend URI. The Kovra URI's host plays no part in where
    // requests go: a path of /tokens gives /tokens/stream on the test server, and
    // authenticationRoute replaces the path for authentication requests. The environment is filled
    // here too, so a body can show that its credentials are not used.
    std::shared_ptr<api::authentication::AdminApi> CreateBackendClient(
        const std::string& path, const boost::optional<std::string>& data,
        const boost::optional<std::string>& authenticationRoute) {
        const CredentialsInEnvironment environment(true);
        std::shared_ptr<api::authentication::AdminApi> client;
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri("wss://kovra.example.com/ws"), system::Uri(server_->Url(path)), data, {}, authenticationRoute,
            boost::none, boost::none, false, services_, logger_, &client));
        return client;
    }

    // Subscribes and waits for the end, moving the fake clock whenever a retry waits on it.
    void Run(const std::shared_ptr<api::authentication::AdminApi::TokenObservable>& observable, Received* received) {
        // The subscription lives until Run returns. A failed ASSERT leaves only Run, not the test,
        // so the caller carries on with whatever was received.
        auto subscription = observable->Subscribe(received->Subscriber());
        ASSERT_TRUE(tavrin::test::WaitUntil(
            [&] {
                // A step of 10 s is longer than the longest retry wait expected here, 3 s, so one
                // step is enough to get past any wait that is pending.
                timers_->AdvanceBy(10s);
                return received->events.load() > 0;
            },
            20s));
    }

    // Members are initialised in the order they are declared and utilities_ is built from
    // threading_, so threading_ has to stay above it.
    tavrin::test::ThreadingTestServices threading_;
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<observable::ObservableUtilities> utilities_ =
        std::make_shared<observable::ObservableUtilities>(threading_.disposableFactory);
    std::shared_ptr<const http::ISslContext> sslContext_;
    api::authentication::AdminApi::Services services_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("AdminApi", boost::none, false);
    std::unique_ptr<AdminApiTestServer> server_;
};

TEST_F(AdminApiRequestTest, BodiesCarryTheAuthenticationDataThenTheClientsMembers) {
    // Run waits for each request to end before the next one starts, so the server's list has a
    // fixed order and can be compared by index.
    const auto platform = CreatePlatformClient();
    ASSERT_TRUE(platform);
    Received authentication;
    Run(platform->CreateAuthenticationToken(), &authentication);
    EXPECT_EQ(authentication.tokens, std::vector<std::string>({"authentication-token-1"}));
    EXPECT_EQ(authentication.completions, 1);
    Received publishing;
    Run(platform->CreateStreamTokenForPublishing("session-1", {}), &publishing);
    EXPECT_EQ(publishing.tokens, std::vector<std::string>({"stream-token-session-1"}));
    Received subscribing;
    Run(platform->CreateStreamTokenForSubscribing("session-2", {"real-time", "broadcast"}, "origin-1",
                                                  {"alternate-1", "alternate-2"}),
        &subscribing);
    EXPECT_EQ(subscribing.tokens, std::vector<std::string>({"stream-token-session-2"}));
    // With neither capabilities nor alternates the two lists differ: capabilities is still sent as
    // [], while alternateOriginStreamIds is left out.
    Received noAlternates;
    Run(platform->CreateStreamTokenForSubscribing("session-3", {}, "origin-1", {}), &noAlternates);

    // The application's backend: its data first, duplicates and all; never the environment's credentials.
    const auto backend = CreateBackendClient("/tokens", std::string(R"({"applicationId":"own","user":{"n":1}})"),
                                             std::string("/custom/auth"));
    ASSERT_TRUE(backend);
    Received own;
    Run(backend->CreateAuthenticationToken(), &own);
    Received ownStream;
    Run(backend->CreateStreamTokenForPublishing("session-4", {"streaming"}), &ownStream);

    const auto requests = server_->Requests();
    // Has to be an ASSERT: the loop below indexes the table of six expected rows by request, and a
    // seventh request would read past its end.
    ASSERT_EQ(requests.size(), 6u);
    // The recorded body has the secret as ***, while the parsed json of the same request keeps the
    // real value, which is checked separately below.
    const std::string secret = R"("applicationId":"example-app","secret":"***")";
    const std::pair<const char*, std::string> expected[] = {
        {"/kovra/auth", "{" + secret + "}\n"},
        {"/kovra/stream", R"({"sessionId":"session-1","capabilities":[],)" + secret + "}\n"},
        {"/kovra/stream",
         R"({"sessionId":"session-2","originStreamId":"origin-1","capabilities":["real-time","broadcast"],)"
         R"("alternateOriginStreamIds":["alternate-1","alternate-2"],)" +
             secret + "}\n"},
        {"/kovra/stream",
         R"({"sessionId":"session-3","originStreamId":"origin-1","capabilities":[],)" + secret + "}\n"},
        {"/custom/auth", "{\"applicationId\":\"own\",\"user\":{\"n\":1}}\n"},
        {"/tokens/stream",
         R"({"applicationId":"own","user":{"n":1},"sessionId":"session-4","capabilities":["streaming"]})"
         "\n"},
    };
    for (size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "POST") << i;
        EXPECT_EQ(requests[i].contentType, "application/json") << i;
        EXPECT_EQ(requests[i].path, expected[i].first) << i;
        EXPECT_EQ(requests[i].body, expected[i].second) << i;
    }
    ASSERT_TRUE(requests[0].json);
    EXPECT_EQ(std::string((*requests[0].json)["secret"].GetString()), kSecret) << "the secret itself is sent";
    std::vector<std::string> headers;
    for (const auto& header : requests[0].headers) {
        // rfind with position 0 can match only at the start, so this tests for a prefix. It keeps
        // the caller's own headers and drops the rest, which the test does not depend on.
        if (header.first.rfind("X-", 0) == 0) {
            headers.push_back(header.first + "=" + header.second);
        }
    }
    EXPECT_EQ(headers, std::vector<std::string>({"X-Example=header-value", "X-Other=other"}));
}

// Each answer in turn, on a fake clock: what the subscriber gets, how many attempts, which waits.
TEST_F(AdminApiRequestTest, StatusesBecomeOutcomesWithAtMostFourAttempts) {
    const auto platform = CreatePlatformClient();
    ASSERT_TRUE(platform);
    // Also lends its body to the 201 row, where a valid token shows that the status alone makes
    // the request fail.
    const Answer ok{200, R"({"authenticationToken":"scripted"})"};
    struct Row {
        const char* name;
        std::vector<Answer> answers;
        // Empty: an error.
        std::string token;
        // Compared only when token is empty; rows that expect a token have kOk here merely to fill
        // the place.
        RequestStatus error;
        size_t attempts;
        // Durations of the timers created during the row, in order. After 503 and 429 the wait
        // doubles from 750 ms to 1500 ms and 3000 ms; 500 and 502 are retried without a timer, so
        // their list is empty.
        std::vector<std::chrono::microseconds> waits;
    };
    // Four attempts mean three retries, hence three waits at most. A 200 with an unusable body has
    // a single attempt: a bad reply is an error at once, unlike a 5xx status.
    const std::vector<Row> rows = {
        {"three 503 then 200", {{503}, {503}, {503}, ok}, "scripted", RequestStatus::kOk, 4, {750ms, 1500ms, 3000ms}},
        {"four 503", {{503}, {503}, {503}, {503}}, "", RequestStatus::kCapacity, 4, {750ms, 1500ms, 3000ms}},
        {"four 429", {{429}, {429}, {429}, {429}}, "", RequestStatus::kRateLimited, 4, {750ms, 1500ms, 3000ms}},
        {"four 500, retried at once", {{500}, {500}, {500}, {500}}, "", RequestStatus::kFailed, 4, {}},
        {"502 then 200", {{502}, ok}, "scripted", RequestStatus::kOk, 2, {}},
        {"400", {{400}}, "", RequestStatus::kBadRequest, 1, {}},
        {"401", {{401}}, "", RequestStatus::kUnauthorized, 1, {}},
        {"409", {{409}}, "", RequestStatus::kConflict, 1, {}},
        {"410", {{410}}, "", RequestStatus::kGone, 1, {}},
        {"404 is gone", {{404}}, "", RequestStatus::kGone, 1, {}},
        {"405 is a bad request", {{405}}, "", RequestStatus::kBadRequest, 1, {}},
        {"201 is no answer", {{201, ok.body}}, "", RequestStatus::kFailed, 1, {}},
        {"a 200 that is no object", {{200, "[\"authenticationToken\"]"}}, "", RequestStatus::kFailed, 1, {}},
        {"a 200 that is no JSON", {{200, "authenticationToken"}}, "", RequestStatus::kFailed, 1, {}},
        {"a 200 without the member", {{200, R"({"streamToken":"x"})"}}, "", RequestStatus::kFailed, 1, {}},
        {"a 200 with a number", {{200, R"({"authenticationToken":5})"}}, "", RequestStatus::kFailed, 1, {}},
    };
    for (const auto& row : rows) {
        server_->Script("/kovra/auth", row.answers);
        // The server and the clock count over the whole test, so each row is measured against the
        // counts taken just before it.
        const size_t before = server_->CountRequests();
        const size_t timersBefore = timers_->GetCreatedTimerCount();
        Received received;
        Run(platform->CreateAuthenticationToken(), &received);
        if (row.token.empty()) {
            EXPECT_EQ(received.errors, std::vector<RequestStatus>({row.error})) << row.name;
            EXPECT_TRUE(received.tokens.empty()) << row.name;
        } else {
            EXPECT_EQ(received.tokens, std::vector<std::string>({row.token})) << row.name;
            EXPECT_TRUE(received.errors.empty()) << row.name;
        }
        EXPECT_EQ(server_->CountRequests() - before, row.attempts) << row.name;
        std::vector<std::chrono::microseconds> waits;
        const auto created = timers_->GetCreatedTimers();
        // Starts at the first timer made since the row began. This relies on nothing else creating
        // timers from timers_ meanwhile.
        for (size_t i = timersBefore; i < created.size(); ++i) {
            waits.push_back(created[i].first);
        }
        EXPECT_EQ(waits, row.waits) << row.name;
    }
}

// The answer is scripted to take 3 s against a time-out of 1 s. The single request shows that
// running out of time is not retried, although it ends in the same kFailed as four 500 answers.
TEST_F(AdminApiRequestTest, AnAnswerLaterThanTheTimeOutFailsWithoutRetry) {
    const auto platform = CreatePlatformClient(1s);
    ASSERT_TRUE(platform);
    server_->Script("/kovra/auth", {Answer{200, R"({"authenticationToken":"late"})", 3s}});
    Received received;
    Run(platform->CreateAuthenticationToken(), &received);
    EXPECT_EQ(received.errors, std::vector<RequestStatus>({RequestStatus::kFailed}));
    EXPECT_EQ(server_->CountRequests(), 1u);
}

// Secrets, tokens and header values never reach the log; the lines say what was done.
TEST_F(AdminApiRequestTest, LogsShowTheRequestsButNoSecretTokenOrHeaderValue) {
    // Installed before the client is made, so lines written during its creation are searched as
    // well.
    const tavrin::test::CapturingLogSink log;
    const auto platform = CreatePlatformClient(30s, std::string(R"({"secret":"own-secret","user":"u"})"));
    ASSERT_TRUE(platform);
    // Three answers serve two subscriptions: the first gets the 503, retries and receives a body
    // cut off inside its string, which fails; the second gets the good reply.
    server_->Script("/kovra/auth", {{503},
                                    {200, R"({"authenticationToken":"tok-en)"},
                                    {200, R"({"authenticationToken":"authentication-token-1"})"}});
    Received failed;
    Run(platform->CreateAuthenticationToken(), &failed);
    EXPECT_EQ(failed.errors, std::vector<RequestStatus>({RequestStatus::kFailed}));
    Received succeeded;
    Run(platform->CreateAuthenticationToken(), &succeeded);
    ASSERT_EQ(succeeded.tokens.size(), 1u);

    // The body holds two members named secret, the caller's own and then the environment's, and
    // both must be masked. Member names, the user and the application id stay readable.
    const std::string performing = "Performing request [" + server_->Url("/kovra/auth") +
                                   "], method [POST], headers [X-Example=***, X-Other=***], timeout [30s], request "
                                   "body: {\"secret\":\"***\",\"user\":\"u\",\"applicationId\":\"example-app\","
                                   "\"secret\":\"***\"}\n";
    std::string requestLines;
    for (const auto& line : log.Lines()) {
        // The missing first letter lets one search find both "Request [" and "request [". The
        // collected lines are only shown when an expectation fails.
        if (line.message.find("equest [") != std::string::npos) {
            requestLines += line.message + "\n";
        }
    }
    EXPECT_TRUE(log.Contains(performing)) << requestLines;
    EXPECT_TRUE(
        log.Contains("Request [" + server_->Url("/kovra/auth") +
                     "], method [POST], failed with status [503] ([capacity]) and reason [Service Unavailable]. "
                     "This is retry attempt [0]."))
        << requestLines;
    EXPECT_TRUE(log.Contains("[authenticationToken] token request failed with status [failed]"));
    EXPECT_TRUE(log.Contains("[authenticationToken] token request completed successfully. Read token [***]"));
    // The reply that did not parse is named by its error, the token in it masked.
    EXPECT_TRUE(
        log.Contains("reason [JSON parse error: [Missing a closing quotation mark in string.], error place: "
                     "[***]]"))
        << requestLines;
    for (const auto& line : log.Lines()) {
        // Short pieces are searched for instead of whole values: kSecret contains a quote and a
        // backslash, which JSON escapes, so the full text could miss a leak that s3cr still finds.
        for (const char* secret : {"s3cr", "own-secret", "header-value", "authentication-token-1", "tok-en"}) {
            EXPECT_EQ(line.message.find(secret), std::string::npos) << line.channel << ": " << line.message;
        }
    }
}

TEST_F(AdminApiRequestTest, DestructionAbortsPendingRequestsAndTheirSubscribersGet500) {
    const tavrin::test::CapturingLogSink log;
    // The pool's threads wait in their exchanges until the time-out: destruction waits for them.
    auto platform = CreatePlatformClient(1s);
    ASSERT_TRUE(platform);
    // Both answers are scripted to hang, one for each subscription below.
    server_->Script("/kovra/auth", {Answer{200, "", 0ms, true}, Answer{200, "", 0ms, true}});
    Received first;
    Received second;
    // One observable, but each subscription sends a request of its own, which is why two requests
    // are expected at the end.
    const auto observable = platform->CreateAuthenticationToken();
    auto firstSubscription = observable->Subscribe(first.Subscriber());
    auto secondSubscription = observable->Subscribe(second.Subscriber());
    // Both requests must have reached the server before the client goes; otherwise there might be
    // nothing pending to abort.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return server_->CountHanging() == 2; }));

    std::weak_ptr<api::authentication::AdminApi> weak = platform;
    // Drops the only owner, so the client is destroyed inside this call. The errors must have been
    // delivered when it returns, as the checks below read them without waiting.
    platform.reset();
    EXPECT_TRUE(weak.expired()) << "pending requests do not keep the client";
    EXPECT_EQ(first.errors, std::vector<RequestStatus>({RequestStatus::kFailed}));
    EXPECT_EQ(second.errors, std::vector<RequestStatus>({RequestStatus::kFailed}));
    size_t aborted = 0;
    // Zero stands for not seen yet. That is unambiguous as long as the abort lines come first,
    // since the destruction line then has an index of at least 2.
    size_t destroyedAt = 0;
    const auto lines = log.Lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].message.find("] because AdminApi is being cleaned up") != std::string::npos) {
            ++aborted;
            EXPECT_EQ(destroyedAt, 0u) << "aborts come first";
        }
        if (lines[i].message.rfind("AdminApi with backend URI [", 0) == 0) {
            destroyedAt = i;
        }
    }
    EXPECT_EQ(aborted, 2u);
    EXPECT_NE(destroyedAt, 0u);

    Received late;
    late.events = 0;
    // The observable is still held although its client is gone. Subscribing to it must bring no
    // event and send no third request.
    observable->Subscribe(late.Subscriber());
    EXPECT_EQ(late.events.load(), 0) << "a subscription after the client is gone gets nothing";
    EXPECT_EQ(server_->CountRequests(), 2u);
}

// The last owner let go inside a subscriber, on one of the client's own threads: it is destroyed there
// without waiting for its own thread.
TEST_F(AdminApiRequestTest, TheClientMayBeReleasedOnItsOwnThread) {
    auto platform = CreatePlatformClient();
    ASSERT_TRUE(platform);
    std::mutex mutex;
    // Becomes the last owner once platform is reset below, so letting go of it in the subscriber
    // is what destroys the client.
    std::shared_ptr<api::authentication::AdminApi> held = platform;
    std::weak_ptr<api::authentication::AdminApi> weak = platform;
    const auto observable = platform->CreateAuthenticationToken();
    platform.reset();
    std::atomic<bool> done{false};
    // The callback refers to local variables of the test, so it has to be finished before they go
    // out of scope; done is what the test waits for.
    auto subscription =
        observable->Subscribe(observable::Subscriber<std::string, RequestStatus>([&](const std::string&) {
            std::shared_ptr<api::authentication::AdminApi> released;
            {
                // The pointer is only moved out under the lock and is released after it, so the
                // client's destructor does not run while the mutex is held.
                std::lock_guard<std::mutex> lock(mutex);
                released.swap(held);
            }
            // The destructor runs here, on the thread that delivers the token. If it waited for
            // that thread it would wait for itself, and done would never become true.
            released.reset();
            done = true;
        }));
    EXPECT_TRUE(tavrin::test::WaitUntil([&] { return done.load(); }));
    EXPECT_TRUE(weak.expired());
}

TEST_F(AdminApiRequestTest, ADisposedSubscriptionGetsNothingWhileTheRequestRunsToItsEnd) {
    const auto platform = CreatePlatformClient();
    ASSERT_TRUE(platform);
    // The delay of 300 ms leaves time to drop the subscription after the request has arrived but
    // before its answer is sent.
    server_->Script("/kovra/auth", {Answer{200, R"({"authenticationToken":"t"})", 300ms}});
    Received received;
    auto subscription = platform->CreateAuthenticationToken()->Subscribe(received.Subscriber());
    // Makes sure the request is really under way; dropping the subscription earlier would test a
    // different case.
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return server_->CountRequests() == 1; }));
    subscription.reset();
    // A second request behind it on the same client shows the first one has left the pool's way.
    Received next;
    // The one scripted answer belongs to the first request, so this one gets the server's usual
    // token, not "t".
    Run(platform->CreateAuthenticationToken(), &next);
    EXPECT_EQ(next.tokens, std::vector<std::string>({"authentication-token-1"}));
    // Checked after the second request has ended, by which time a late completion or error of the
    // first would have had its chance to show.
    EXPECT_EQ(received.events.load(), 0);
}

}  // namespace
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
