// Wildcard tokens against an admin API on a loopback port: the token kinds a stream's capabilities ask for,
// complete sets only, the retry schedule, ending a generation, and the subscriber's choice of token.
#include "../AdminApiTestServer.h"
#include "../Kovra/DiscoveryTestServices.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Express/WildcardStreamTokenHelper.h"
#include "Api/Express/WildcardTokenGenerator.h"

#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Random/IRandomFloatGenerator.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <stdlib.h>

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {
namespace {

using namespace std::chrono_literals;
using Parameter = KovraStreamUriParameter;
using Tokens = IWildcardTokenGenerator::Tokens;
using Answer = test::AdminApiTestServer::Answer;

constexpr const char* kWildcardApplicationId = "example-app";
constexpr const char* kWildcardSecret = "wildcard-secret";
// Five minutes on the manual clock, skipped with AdvanceBy instead of waited for.
constexpr std::chrono::milliseconds kWildcardInterval{300000};

// The sets a generator reported, in order.
struct ReportedSets {
    // Guards the sets between the callback that adds them and the test thread that polls them.
    std::mutex mutex;
    std::vector<Tokens> sets;

    size_t Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return sets.size();
    }
    Tokens Last() {
        std::lock_guard<std::mutex> lock(mutex);
        // Gives an empty set before the first report, where back() would be undefined.
        return sets.empty() ? Tokens() : sets.back();
    }
};

// Runs a real generator and admin client against a local server with a test certificate. The
// generator's clock is manual but the answers arrive in real time, so tests both advance timers_
// and poll with WaitUntil. To show that something doesn't happen, they pause for real and then
// look at the counts.
class WildcardTokenGeneratorTest : public ::testing::Test {
protected:
    using RequestBuilderFactory = tavrin::sdk::api::kovra::test::DiscoveryTestServices::RequestBuilderFactory;

    void SetUp() override {
        const auto& authority = tavrin::sdk::api::kovra::test::TestAuthority::Get();
        // An empty folder means that there are no certificates to serve. The server is then not
        // created, which is why TearDown checks the pointer.
        if (authority.folder.empty()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("openssl could not make the test certificates");
        }
        sslContext_ = authority.SslContext();
        server_ = std::make_unique<test::AdminApiTestServer>(authority.folder + "/server.pem",
                                                             authority.folder + "/server.key", kWildcardApplicationId,
                                                             kWildcardSecret);
        // The observable factory has been built on utilities_ since the member initialisers; the
        // timers are supplied here, before the client's services make use of it.
        utilities_->Initialize(httpTimers_);
        services_ = test::AdminApiTestServices(
            std::make_shared<const RequestBuilderFactory>(
                httpTimers_,
                std::make_shared<const http::HttpSessionBuilderFactory>(sslContext_, threading_.futureFactory),
                sslContext_, std::make_shared<const http::DecoderFactory>(),
                std::make_shared<const http::EncoderFactory>()),
            observableFactory_, threading_.concurrentDispatcherFactory);
    }

    void TearDown() override {
        // The generator goes first, so that it can't begin another request while the server is
        // shutting down.
        generator_.reset();
        if (server_) {
            server_->Stop();
        }
    }

    // A client of the platform's admin API with credentials, or one without any (not available).
    std::shared_ptr<api::authentication::AdminApi> Client(bool available = true) {
        // The environment belongs to the whole process. This variable is cleared so that a value
        // set on the host plays no part, and the credentials exist just around the creation, so
        // that later tests don't inherit them.
        unsetenv("TAVRIN_ADMIN_API_URI");
        if (available) {
            setenv("TAVRIN_APPLICATION_ID", kWildcardApplicationId, 1);
            setenv("TAVRIN_SECRET", kWildcardSecret, 1);
        } else {
            unsetenv("TAVRIN_APPLICATION_ID");
            unsetenv("TAVRIN_SECRET");
        }
        std::shared_ptr<api::authentication::AdminApi> client;
        // Creation is expected to succeed in both modes. Without credentials, the !available
        // argument is true and the result is a client that can't be used for tokens.
        EXPECT_TRUE(api::authentication::AdminApi::TryCreate(
            system::Uri("wss://localhost:" + std::to_string(server_->GetPort()) + "/ws"), boost::none, boost::none, {},
            boost::none, boost::none, boost::none, !available, services_, logger_, &client));
        unsetenv("TAVRIN_APPLICATION_ID");
        unsetenv("TAVRIN_SECRET");
        return client;
    }

    // Creates the generator and subscribes to it; a test begins the requests with
    // SetStreamIdAndStart. Because the subscription comes first, the first set can't be missed.
    void Start(const std::vector<std::string>& capabilities, bool available = true) {
        generator_ = WildcardTokenGenerator::CreateWildcardTokenGenerator(
            kWildcardInterval, capabilities, timers_, Client(available), observableFactory_, logger_);
        subscription_ =
            generator_->TokensGenerated()->Subscribe(observable::Subscriber<Tokens, tavrin::common::RequestStatus>(
                [this](const Tokens& tokens) {
                    std::lock_guard<std::mutex> lock(reported_.mutex);
                    reported_.sets.push_back(tokens);
                },
                [] {}, [](const tavrin::common::RequestStatus&) {}));
    }

    // Fires the generator's due expiries until the server has seen `requests` requests.
    bool AwaitRequests(size_t requests) {
        return tavrin::test::WaitUntil(
            [&] {
                // Advancing by zero moves no time but fires what is already due. A retry becomes
                // due only after an answer has come in, so this must be repeated inside the polled
                // condition.
                timers_->AdvanceBy(0ms);
                // More requests than asked for also satisfy this, so a test that needs an exact
                // number checks CountRequests afterwards.
                return server_->CountRequests() >= requests;
            },
            10s);
    }

    // The capabilities of each token request, in order.
    std::vector<std::vector<std::string>> RequestedCapabilities() const {
        std::vector<std::vector<std::string>> all;
        for (const auto& request : server_->Requests()) {
            std::vector<std::string> capabilities;
            // A request without a capabilities member is listed as an empty entry, so the
            // positions in the result match the order of the requests.
            if (request.json && request.json->HasMember("capabilities")) {
                for (const auto& value : (*request.json)["capabilities"].GetArray()) {
                    capabilities.emplace_back(value.GetString());
                }
            }
            all.push_back(capabilities);
        }
        return all;
    }

    // Declared first because initialisers further down take their factories from it. Members are
    // destroyed in reverse order, so it also outlives them.
    tavrin::test::ThreadingTestServices threading_;
    std::shared_ptr<tavrin::test::ManualTimerFactory> httpTimers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    // The generator's own clock.
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<observable::ObservableUtilities> utilities_ =
        std::make_shared<observable::ObservableUtilities>(threading_.disposableFactory);
    std::shared_ptr<observable::ObservableFactory> observableFactory_ =
        std::make_shared<observable::ObservableFactory>(utilities_, threading_.disposableFactory);
    std::shared_ptr<const http::ISslContext> sslContext_;
    api::authentication::AdminApi::Services services_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Wildcard", boost::none, false);
    std::unique_ptr<test::AdminApiTestServer> server_;
    std::shared_ptr<WildcardTokenGenerator> generator_;
    std::unique_ptr<disposable::IDisposable> subscription_;
    ReportedSets reported_;
};

TEST_F(WildcardTokenGeneratorTest, TheStreamsCapabilitiesDecideTheTokenKindsOfASet) {
    using Capabilities = std::vector<std::string>;
    // Holds the capabilities given to the generator, those expected in its successive requests,
    // and the parameters under which the tokens must be stored.
    struct Case {
        Capabilities capabilities;
        std::vector<Capabilities> requested;
        std::vector<Parameter> keys;
    };
    // The drm capability adds nothing on its own: {"drm"} leads to the same two requests as no
    // capability. Together with streaming it adds two more to the three for streaming, which makes
    // five.
    const std::vector<Case> cases = {
        {{}, {{}, {"broadcast"}}, {Parameter::kStreamToken, Parameter::kStreamTokenForBroadcastStream}},
        {{"drm"}, {{}, {"broadcast"}}, {Parameter::kStreamToken, Parameter::kStreamTokenForBroadcastStream}},
        {{"streaming"},
         {{}, {"broadcast"}, {"streaming"}},
         {Parameter::kStreamToken, Parameter::kStreamTokenForBroadcastStream, Parameter::kStreamTokenForLiveStream}},
        {{"streaming", "drm"},
         {{}, {"broadcast"}, {"streaming"}, {"streaming", "drm-open-access"}, {"streaming", "drm-hollywood"}},
         {Parameter::kStreamToken, Parameter::kStreamTokenForBroadcastStream, Parameter::kStreamTokenForLiveStream,
          Parameter::kStreamTokenForLiveStreamWithDrmOpenAccess, Parameter::kStreamTokenForLiveStreamWithDrmHollywood}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requested.size());
        // A new server for each case starts with no recorded requests, so the counts and the order
        // below belong to this case alone.
        server_->Stop();
        const auto& authority = tavrin::sdk::api::kovra::test::TestAuthority::Get();
        server_ = std::make_unique<test::AdminApiTestServer>(authority.folder + "/server.pem",
                                                             authority.folder + "/server.key", kWildcardApplicationId,
                                                             kWildcardSecret);
        reported_.sets.clear();
        // Created anew for each case, so a completion message from an earlier round can't satisfy
        // the check below.
        tavrin::test::CapturingLogSink log;
        Start(c.capabilities);
        generator_->SetStreamIdAndStart("origin-1", {"alternate-1", "alternate-2"});
        ASSERT_TRUE(AwaitRequests(c.requested.size()));
        // The server counts a request when it arrives, before the generator has handled the
        // answer. The report therefore needs a wait of its own.
        ASSERT_TRUE(tavrin::test::WaitUntil([&] { return reported_.Count() == 1; }));
        EXPECT_EQ(RequestedCapabilities(), c.requested) << "one request after the other, in this order";
        for (const auto& request : server_->Requests()) {
            EXPECT_STREQ((*request.json)["sessionId"].GetString(), "*");
            EXPECT_STREQ((*request.json)["originStreamId"].GetString(), "origin-1");
            EXPECT_EQ((*request.json)["alternateOriginStreamIds"].Size(), 2u);
        }
        const Tokens set = reported_.Last();
        // Equal size together with the presence of each expected key means that the set holds
        // those keys and no others.
        EXPECT_EQ(set.size(), c.keys.size());
        for (const auto key : c.keys) {
            EXPECT_EQ(set.count(key), 1u) << KovraStreamUri::GetKey(key);
        }
        EXPECT_EQ(set.count(Parameter::kCapabilities), 0u);
        EXPECT_TRUE(log.Contains("Done generating [" + std::to_string(c.keys.size()) +
                                 "] wildcard tokens for origin stream id [origin-1] and alternate origin stream ids "
                                 "[alternate-1, alternate-2]"));
        // The set is renewed an interval later, not before.
        timers_->AdvanceBy(kWildcardInterval - 1ms);
        // The absence of a request can't be awaited. The pause gives a renewal sent too early the
        // time to reach the server and be counted.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(server_->CountRequests(), c.requested.size());
        // 299999 ms have passed already, so this last millisecond completes the interval of 300000
        // ms.
        timers_->AdvanceBy(1ms);
        EXPECT_TRUE(tavrin::test::WaitUntil([&] { return reported_.Count() == 2; }));
        // Ends this generator before the next case stops the server and clears the reported sets.
        generator_.reset();
    }
}

TEST_F(WildcardTokenGeneratorTest, FailedSetsAreRetriedAtOnceThreeTimesThenAfterAnInterval) {
    // Eight refusals cover two rounds of four attempts, so none of the attempts in this test gets
    // a token.
    server_->Script("/kovra/stream", std::vector<Answer>(8, Answer{403, "{\"status\":\"forbidden\"}"}));
    tavrin::test::CapturingLogSink log;
    Start({});
    generator_->SetStreamIdAndStart("origin-1", {});
    ASSERT_TRUE(AwaitRequests(4));
    std::this_thread::sleep_for(200ms);
    // After the pause the fourth refusal has had time to arrive. If a fifth attempt were due at
    // once, this would fire it and the count would exceed four.
    timers_->AdvanceBy(0ms);
    EXPECT_EQ(server_->CountRequests(), 4u) << "the regular attempt and three immediate retries";
    size_t retried = 0;
    size_t paused = 0;
    for (const auto& line : log.Lines()) {
        if (line.message.find("Failed generating wildcard tokens for origin stream id [origin-1] and alternate "
                              "origin stream ids [] with status [failed]") != std::string::npos) {
            // The first three failures announce an immediate retry and the fourth announces none,
            // so the lines split into three and one.
            retried += line.message.find("Will retry immediately [true]") != std::string::npos ? 1 : 0;
            paused += line.message.find("Will retry immediately [false]") != std::string::npos ? 1 : 0;
        }
    }
    EXPECT_EQ(retried, 3u);
    EXPECT_EQ(paused, 1u);
    // The pause also renews the allowance: the attempt that follows it fails and is again retried
    // three times, which brings the total from 4 to 8.
    timers_->AdvanceBy(kWildcardInterval);
    EXPECT_TRUE(AwaitRequests(8)) << "four more attempts after the pause";
    EXPECT_EQ(reported_.Count(), 0u) << "no set is ever reported";
}

TEST_F(WildcardTokenGeneratorTest, AFailureLateInASetDropsTheTokensAlreadyObtained) {
    // The streaming capability makes a set of three requests. The first two succeed and the third
    // is refused, so the set fails when two tokens are already in hand.
    server_->Script("/kovra/stream", {Answer{200, "{\"status\":\"ok\",\"streamToken\":\"first\"}"},
                                      Answer{200, "{\"status\":\"ok\",\"streamToken\":\"second\"}"},
                                      Answer{403, "{\"status\":\"forbidden\"}"}});
    Start({"streaming"});
    generator_->SetStreamIdAndStart("origin-1", {});
    // The failed set, then the retry at once: three more requests, all answered by the platform's default.
    ASSERT_TRUE(AwaitRequests(6));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return reported_.Count() == 1; }));
    // This is the server's default token for the session "*". The value "first" here would mean
    // that a token of the failed set had been carried over into the next one.
    EXPECT_EQ(reported_.Last().at(Parameter::kStreamToken), "stream-token-*");
    // Leaves time for a late report, which would show that the dropped set had been delivered
    // after all.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(reported_.Count(), 1u);
}

TEST_F(WildcardTokenGeneratorTest, StopEndsTheSetUnderWayAndNothingStartsAgainUntilTheNextStart) {
    // The delay of 300 ms keeps the request unanswered while Stop is called, so the stop meets a
    // set that is under way.
    server_->Script("/kovra/stream", {Answer{403, "{\"status\":\"forbidden\"}", 300ms}});
    Start({});
    generator_->SetStreamIdAndStart("origin-1", {});
    ASSERT_TRUE(AwaitRequests(1));
    generator_->Stop();
    // Twice the answer's delay, so the refusal has arrived by now and would have caused a retry in
    // a running generator.
    std::this_thread::sleep_for(600ms);
    // Three whole intervals make both a postponed retry and a renewal due, if either had been left
    // scheduled.
    timers_->AdvanceBy(kWildcardInterval * 3);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(server_->CountRequests(), 1u) << "a stopped generator neither retries nor renews";
    generator_->SetStreamIdAndStart("origin-2", {});
    // One request came before the stop, and a set without capabilities takes two, which makes
    // three.
    ASSERT_TRUE(AwaitRequests(3));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return reported_.Count() == 1; }));
    EXPECT_STREQ((*server_->Requests().back().json)["originStreamId"].GetString(), "origin-2");
}

TEST_F(WildcardTokenGeneratorTest, ANewStartReplacesTheSetUnderWay) {
    // The late answer is a success, not a refusal: the first set would go on to its second request
    // if the new start hadn't replaced it.
    server_->Script("/kovra/stream", {Answer{200, "{\"status\":\"ok\",\"streamToken\":\"old\"}", 300ms}});
    tavrin::test::CapturingLogSink log;
    Start({});
    generator_->SetStreamIdAndStart("origin-1", {});
    ASSERT_TRUE(AwaitRequests(1));
    generator_->SetStreamIdAndStart("origin-2", {});
    // One request for the first stream and two for the second. The scripted answer is used up by
    // the first, so the second set gets default tokens.
    ASSERT_TRUE(AwaitRequests(3));
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return reported_.Count() == 1; }));
    // Longer than the delay of 300 ms, so the old answer has come in by the time of the checks. It
    // must neither add a second set nor put its token "old" into the reported one.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(reported_.Count(), 1u);
    EXPECT_EQ(reported_.Last().at(Parameter::kStreamToken), "stream-token-*");
    EXPECT_FALSE(log.Contains("Done generating [2] wildcard tokens for origin stream id [origin-1]"));
    EXPECT_TRUE(log.Contains("Done generating [2] wildcard tokens for origin stream id [origin-2]"));
}

TEST_F(WildcardTokenGeneratorTest, WithoutAnAvailableAdminApiEveryAttemptFailsWithBadRequest) {
    // Has to be in place before the attempts, because each of them raises a debug assertion that
    // is expected here and counted below.
    const tavrin::test::ExpectedDebugAssertions expected;
    tavrin::test::CapturingLogSink log;
    Start({}, false);
    generator_->SetStreamIdAndStart("origin-1", {});
    // With no client to ask, an attempt fails without a network answer, so there is nothing to
    // poll for. Four advances by zero are enough for the regular attempt and its three retries.
    for (int i = 0; i < 4; ++i) {
        timers_->AdvanceBy(0ms);
    }
    EXPECT_EQ(expected.CountContaining("Cannot obtain a [streamToken] wildcard stream token for stream id [origin-1] "
                                       "because there is no Admin API available"),
              4u);
    // This is the line of the fourth failure, after which the generator pauses as it does for
    // refused requests.
    EXPECT_TRUE(log.Contains("with status [bad-request]. Will retry immediately [false]"));
    // The attempts end inside the process; no request reaches the server.
    EXPECT_EQ(server_->CountRequests(), 0u);
    EXPECT_EQ(reported_.Count(), 0u);
}

// Works on a URI alone, so it needs neither the fixture nor a server.
TEST(WildcardStreamTokenHelperTest, ASubscriptionsCapabilitiesChooseItsToken) {
    // Each kind has its own token text, so a wrong choice shows in the comparison.
    const KovraStreamUri uri("stream-1", {{Parameter::kStreamToken, "real-time-token"},
                                          {Parameter::kStreamTokenForBroadcastStream, "broadcast-token"},
                                          {Parameter::kStreamTokenForLiveStream, "live-token"},
                                          {Parameter::kStreamTokenForLiveStreamWithDrmOpenAccess, "open-token"},
                                          {Parameter::kStreamTokenForLiveStreamWithDrmHollywood, "hollywood-token"}});
    struct Case {
        std::vector<std::string> capabilities;
        boost::optional<std::string> token;
    };
    // The listed capabilities have to match as a whole. {"streaming", "drm"} gives none although a
    // live token is present, and "Streaming" gives none because the comparison respects case. An
    // empty list and "real-time" share the plain stream token.
    const Case cases[] = {
        {{}, std::string("real-time-token")},
        {{"real-time"}, std::string("real-time-token")},
        {{"broadcast"}, std::string("broadcast-token")},
        {{"streaming"}, std::string("live-token")},
        {{"drm-open-access"}, std::string("open-token")},
        {{"drm-hollywood"}, std::string("hollywood-token")},
        {{"streaming", "drm"}, boost::none},
        {{"time-shift"}, boost::none},
        {{"replay"}, boost::none},
        {{"drm"}, boost::none},
        {{"Streaming"}, boost::none},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WildcardStreamTokenHelper::TrySelectToken(c.capabilities, uri), c.token)
            << (c.capabilities.empty() ? std::string("none") : c.capabilities.front());
    }
    // When the URI lacks the token for the requested kind, the result is none and not the plain
    // stream token.
    const KovraStreamUri bare("stream-1", {{Parameter::kStreamToken, "real-time-token"}});
    EXPECT_EQ(WildcardStreamTokenHelper::TrySelectToken({"broadcast"}, bare), boost::none);
}

}  // namespace
}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
