#include "Api/Kovra/KovraEndpointResolver.h"

#include "Common/System/TavrinException.h"
#include "Common/Threading/FutureStatus.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/WaitUntil.h"
#include "DiscoveryTestServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using namespace std::chrono_literals;
using tavrin::test::WaitUntil;

bool IsReady(const std::shared_ptr<KovraEndpointResolver::ResolutionFuture>& future,
             std::chrono::microseconds wait = 10s) {
    return future->WaitFor(wait) == threading::FutureStatus::Ready;
}

TEST(KovraEndpointResolverSplitTest, CandidatesAreSplitAtRunsOfCommasAsTheyStand) {
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b,c", {"a", "b", "c"}},
        {"a,b,", {"a", "b", ""}},
        {",a", {"", "a"}},
        {"", {""}},
        {"a, b", {"a", " b"}},
        {",,,", {"", ""}},
        {"https://x.example:443/p?q=1", {"https://x.example:443/p?q=1"}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(KovraEndpointResolver::SplitCandidates(testCase.first), testCase.second) << testCase.first;
    }
}

TEST(KovraEndpointResolverSplitTest, OnlyWssUrisWithAHostAreUsableAnswers) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"wss://edge.example/ws", true},
        {"WSS://edge.example:8443/ws", true},
        {"", false},
        {"ws://edge.example/ws", false},
        {"https://edge.example/ws", false},
        {"wss://", false},
        {"wss:///ws", false},
        {" wss://edge.example/ws", false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(KovraEndpointResolver::IsSecureWebSocketUri(testCase.first), testCase.second) << testCase.first;
    }
}

class KovraEndpointResolverTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestAuthority::Get().folder.empty()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("openssl could not make the test certificates");
        }
        const auto& folder = TestAuthority::Get().folder;
        stub_ = std::make_unique<HttpsStub>(folder + "/server.pem", folder + "/server.key");
    }
    void TearDown() override {
        // Hung requests are released before the resolvers that wait for them are destroyed.
        if (stub_) {
            stub_->Stop();
        }
    }

    void List(const std::vector<std::string>& paths, std::chrono::milliseconds delay = 0ms) {
        std::string body;
        for (const auto& path : paths) {
            body += (body.empty() ? "" : ",") + (path.rfind("/", 0) == 0 ? stub_->Url(path) : path);
        }
        stub_->SetRoute("/kovra/endPoints", HttpsStub::Route{{}, body, delay});
    }

    size_t CandidateRequests() const {
        size_t count = 0;
        for (const auto& request : stub_->Requests()) {
            count += request.path != "/kovra/endPoints" ? 1 : 0;
        }
        return count;
    }

    DiscoveryTestServices services_;
    std::unique_ptr<HttpsStub> stub_;
};

TEST_F(KovraEndpointResolverTest, AWebSocketBaseUriIsUsedAtOnceWithWsAppended) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"wss://edge.example/ws", "wss://edge.example/ws"},
        {"ws://edge.example", "ws://edge.example/ws"},
        {"wss://edge.example/ws?a=1", "wss://edge.example/ws?a=1/ws"},
        {"wss://edge.example/", "wss://edge.example//ws"},
    };
    for (const auto& testCase : cases) {
        const auto resolver = services_.MakeResolver(testCase.first);
        const auto future = resolver->ResolveUri();
        ASSERT_TRUE(IsReady(future, 0us)) << testCase.first;
        const auto& result = future->Get();
        EXPECT_EQ(result.status, KovraEndpointResolutionStatus::Ok);
        EXPECT_EQ(result.uri, testCase.second);
        EXPECT_FALSE(result.totalTime);
        EXPECT_FALSE(result.latency);
        EXPECT_TRUE(result.message.empty());
    }
    EXPECT_EQ(services_.timers->GetCreatedTimerCount(), 0u);
    EXPECT_TRUE(stub_->Requests().empty());
}

TEST_F(KovraEndpointResolverTest, AnythingButAnHttpsBaseUriFailsWithoutARequest) {
    const std::string plain = "http://localhost:" + std::to_string(stub_->GetPort());
    for (const std::string& base :
         {plain, std::string("ftp://localhost/"), std::string("localhost"), std::string("https://[::1")}) {
        tavrin::test::CapturingLogSink sink;
        const auto resolver = services_.MakeResolver(base);
        const auto future = resolver->ResolveUri();
        ASSERT_TRUE(IsReady(future, 0us)) << base;
        EXPECT_EQ(future->Get().status, KovraEndpointResolutionStatus::Failed) << base;
        EXPECT_TRUE(future->Get().uri.empty());
    }
    EXPECT_TRUE(stub_->Requests().empty());
}

TEST_F(KovraEndpointResolverTest, TheFastestCandidateWinsWithItsTimings) {
    stub_->SetRoute("/slow", HttpsStub::Route{{}, "wss://slow.example/ws", 600ms});
    stub_->SetRoute("/fast", HttpsStub::Route{{}, "wss://fast.example/ws", 100ms});
    List({"/slow", "/fast"});
    tavrin::test::CapturingLogSink sink;
    const std::string base = stub_->Url("/api/v1?tenant=7");
    const auto resolver = services_.MakeResolver(base);
    const auto future = resolver->ResolveUri();
    EXPECT_EQ(resolver->ResolveUri(), future);
    ASSERT_TRUE(IsReady(future));
    const auto& result = future->Get();
    EXPECT_EQ(result.status, KovraEndpointResolutionStatus::Ok);
    EXPECT_EQ(result.uri, "wss://fast.example/ws");
    ASSERT_TRUE(result.latency);
    ASSERT_TRUE(result.totalTime);
    EXPECT_GE(result.latency->count(), 100000);
    EXPECT_GE(result.totalTime->count(), result.latency->count());
    EXPECT_TRUE(sink.Contains("Found nearest endpoint [" + stub_->Url("/fast") +
                              "], with Kovra URI [wss://fast.example/ws] and latency ["));

    // One list request, on the base's host, without its path or query.
    const auto requests = stub_->Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].path, "/kovra/endPoints");
    EXPECT_EQ(requests[0].query.find("tenant"), std::string::npos);
    EXPECT_EQ(requests[0].query.rfind("version=", 0), 0u);
    EXPECT_EQ(stub_->CountRequests("/kovra/endPoints"), 1u);

    // The list's round trips carry the base URI and https, each candidate's its own URL.
    std::set<std::string> resources;
    for (const auto& event : services_.telemetry->Events()) {
        resources.insert(event.resource);
        if (!event.kind || *event.kind != TelemetryMetricKind::HttpBody) {
            EXPECT_EQ(event.kind, std::optional<TelemetryMetricKind>(TelemetryMetricKind::Https)) << event.resource;
        }
    }
    EXPECT_TRUE(resources.count(base));
    EXPECT_TRUE(resources.count(stub_->Url("/fast")));
}

TEST_F(KovraEndpointResolverTest, AnswersThatAreNoWssUriNeverWin) {
    for (const std::string answer : {"", "ws://plain.example/ws", "https://edge.example", "wss://"}) {
        SCOPED_TRACE(answer);
        stub_->SetRoute("/bad", HttpsStub::Route{{}, answer, 10ms});
        stub_->SetRoute("/good", HttpsStub::Route{{}, "wss://good.example/ws", 300ms});
        List({"/bad", "/good"});
        const auto resolver = services_.MakeResolver(stub_->Url(""));
        const auto future = resolver->ResolveUri();
        ASSERT_TRUE(IsReady(future));
        EXPECT_EQ(future->Get().status, KovraEndpointResolutionStatus::Ok);
        EXPECT_EQ(future->Get().uri, "wss://good.example/ws");
    }
}

TEST_F(KovraEndpointResolverTest, WithoutAUsableAnswerTheTimeOutFailsTheResolution) {
    struct Case {
        const char* name;
        HttpsStub::Route route;
    };
    const std::vector<Case> cases = {
        {"empty", HttpsStub::Route{{}, ""}},
        {"plain", HttpsStub::Route{{}, "ws://plain.example/ws"}},
        {"failing", HttpsStub::Route{{500, 500, 500, 404, 404, 404}, "wss://never.example/ws"}},
        {"hung", HttpsStub::Route{{}, "wss://never.example/ws", 0ms, {0, 1}}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string path = std::string("/") + testCase.name;
        stub_->SetRoute(path, testCase.route);
        List({path});
        tavrin::test::CapturingLogSink sink;
        const auto resolver = services_.MakeResolver(stub_->Url(""));
        const auto future = resolver->ResolveUri();
        ASSERT_TRUE(WaitUntil([&] { return stub_->CountRequests(path) >= 1; }));
        services_.timers->AdvanceBy(500ms);  // the candidate's second request
        std::this_thread::sleep_for(300ms);
        EXPECT_FALSE(IsReady(future, 0us));
        services_.timers->AdvanceBy(15s);
        ASSERT_TRUE(IsReady(future));
        EXPECT_EQ(future->Get().status, KovraEndpointResolutionStatus::Failed);
        EXPECT_TRUE(future->Get().uri.empty());
        EXPECT_TRUE(sink.Contains("Failed to resolve any endpoints after trying for [15000ms]"));
    }
}

TEST_F(KovraEndpointResolverTest, AHungCandidateDoesNotHoldUpAnother) {
    stub_->SetRoute("/hang", HttpsStub::Route{{}, "wss://hang.example/ws", 0ms, {0, 1, 2}});
    stub_->SetRoute("/answers", HttpsStub::Route{{}, "wss://answers.example/ws", 200ms});
    List({"/hang", "/answers"});
    const auto resolver = services_.MakeResolver(stub_->Url(""));
    const auto future = resolver->ResolveUri();
    ASSERT_TRUE(IsReady(future));
    EXPECT_EQ(future->Get().uri, "wss://answers.example/ws");
}

TEST_F(KovraEndpointResolverTest, ListFailuresEndTheResolutionAtOnce) {
    struct Case {
        std::vector<int> statuses;
        size_t requests;
    };
    for (const auto& testCase : std::vector<Case>{{{500, 500, 500}, 3}, {{404}, 1}, {{401}, 1}}) {
        stub_->Stop();
        const auto& folder = TestAuthority::Get().folder;
        stub_ = std::make_unique<HttpsStub>(folder + "/server.pem", folder + "/server.key");
        stub_->SetRoute("/kovra/endPoints", HttpsStub::Route{testCase.statuses, ""});
        const auto resolver = services_.MakeResolver(stub_->Url(""));
        const auto future = resolver->ResolveUri();
        ASSERT_TRUE(IsReady(future)) << testCase.statuses.front();
        EXPECT_EQ(future->Get().status, KovraEndpointResolutionStatus::Failed);
        EXPECT_EQ(stub_->CountRequests("/kovra/endPoints"), testCase.requests);
    }
}

TEST_F(KovraEndpointResolverTest, AListAnsweredAfterA503RunResolves) {
    stub_->SetRoute("/edge", HttpsStub::Route{{}, "wss://edge.example/ws"});
    const std::string body = stub_->Url("/edge");
    stub_->SetRoute("/kovra/endPoints", HttpsStub::Route{{503}, body});
    const auto resolver = services_.MakeResolver(stub_->Url(""));
    const auto future = resolver->ResolveUri();
    ASSERT_TRUE(WaitUntil([&] { return stub_->CountRequests("/kovra/endPoints") == 1; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_FALSE(IsReady(future, 0us));
    services_.timers->AdvanceBy(1s);  // the retry after 1 s, and the list's second request
    ASSERT_TRUE(IsReady(future));
    EXPECT_EQ(future->Get().status, KovraEndpointResolutionStatus::Ok);
    EXPECT_EQ(future->Get().uri, "wss://edge.example/ws");
}

TEST_F(KovraEndpointResolverTest, ListsWithoutAnHttpsCandidateFailAtOnce) {
    for (const std::string& body :
         {std::string(""), std::string(","), "http://localhost:" + std::to_string(stub_->GetPort()) + "/edge",
          " " + stub_->Url("/edge")}) {
        stub_->SetRoute("/kovra/endPoints", HttpsStub::Route{{}, body});
        stub_->SetRoute("/edge", HttpsStub::Route{{}, "wss://edge.example/ws"});
        const auto resolver = services_.MakeResolver(stub_->Url(""));
        const auto future = resolver->ResolveUri();
        ASSERT_TRUE(IsReady(future)) << body;
        EXPECT_EQ(future->Get().status, KovraEndpointResolutionStatus::Failed) << body;
    }
    EXPECT_EQ(CandidateRequests(), 0u);
}

TEST_F(KovraEndpointResolverTest, CandidatesAreCappedAndTheirHedgeFollowsTheListTime) {
    std::vector<std::string> paths;
    for (int index = 0; index < 12; ++index) {
        paths.push_back("/edge" + std::to_string(index));
        stub_->SetRoute(paths.back(), HttpsStub::Route{{}, "wss://edge.example/ws", 0ms, {0, 1}});
    }
    for (const auto listDelay : {0ms, 800ms}) {
        SCOPED_TRACE(listDelay.count());
        List(paths, listDelay);
        const size_t before = CandidateRequests();
        const size_t timersBefore = services_.timers->GetCreatedTimerCount();
        tavrin::test::CapturingLogSink sink;
        const auto resolver = services_.MakeResolver(stub_->Url(""));
        const auto future = resolver->ResolveUri();
        ASSERT_TRUE(
            WaitUntil([&] { return CandidateRequests() - before == KovraEndpointResolver::kMaximumCandidates; }));
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(CandidateRequests() - before, KovraEndpointResolver::kMaximumCandidates);
        EXPECT_TRUE(sink.Contains("Probing the first [8] endpoints only"));
        // Timers: the resolution's, the list's hedge, then one hedge per candidate.
        const auto timers = services_.timers->GetCreatedTimers();
        ASSERT_EQ(timers.size() - timersBefore, 2 + KovraEndpointResolver::kMaximumCandidates);
        const auto hedge = timers[timersBefore + 2].first;
        if (listDelay == 0ms) {
            EXPECT_EQ(hedge, KovraEndpointResolver::kMinimumDelayToStartParallelRequestIfInitialHasNotCompleted);
        } else {
            EXPECT_GE(hedge, std::chrono::microseconds(listDelay));
        }
    }
}

TEST_F(KovraEndpointResolverTest, ASlowResolutionIsReportedAtWarn) {
    const auto clock = std::make_shared<tavrin::test::SettableTimeProvider>();
    const DiscoveryTestServices services(clock);
    stub_->SetRoute("/edge", HttpsStub::Route{{}, "wss://edge.example/ws", 300ms});
    List({"/edge"});
    for (const auto slowness : {0s, 5s}) {
        tavrin::test::CapturingLogSink sink;
        const auto resolver = services.MakeResolver(stub_->Url(""));
        const auto future = resolver->ResolveUri();
        clock->Advance(slowness);
        ASSERT_TRUE(IsReady(future));
        ASSERT_EQ(future->Get().status, KovraEndpointResolutionStatus::Ok);
        int level = -1;
        for (const auto& line : sink.Lines()) {
            if (line.message.rfind("Found nearest endpoint [", 0) == 0) {
                level = line.level;
            }
        }
        EXPECT_EQ(level, static_cast<int>(slowness > 4s ? logging::LogLevel::Warn : logging::LogLevel::Info));
    }
}

TEST_F(KovraEndpointResolverTest, DestroyingTheResolverWhileProbingBreaksItsPromise) {
    stub_->SetRoute("/hang", HttpsStub::Route{{}, "wss://hang.example/ws", 0ms, {0, 1}});
    List({"/hang"});
    auto resolver = services_.MakeResolver(stub_->Url(""));
    const auto future = resolver->ResolveUri();
    ASSERT_TRUE(WaitUntil([&] { return stub_->CountRequests("/hang") == 1; }));
    resolver.reset();
    ASSERT_TRUE(IsReady(future, 0us));
    EXPECT_ANY_THROW(future->Get());
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
