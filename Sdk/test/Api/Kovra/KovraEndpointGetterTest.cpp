#include "Api/Kovra/KovraEndpointGetter.h"
#include "Api/Kovra/KovraEndpointGetterFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/Threading/IDispatcherWithControls.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/HostCapability.h"
#include "CommonTest/WaitUntil.h"
#include "DiscoveryTestServices.h"

#include <gtest/gtest.h>

#include <Poco/Net/ServerSocket.h>

#include <boost/optional/optional_io.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {
namespace {

using namespace std::chrono_literals;
using tavrin::common::RequestStatus;
using tavrin::test::WaitUntil;

// What a subscriber of one GET received.
struct Received {
    std::mutex mutex;
    std::vector<KovraEndpointGetResult> values;
    std::vector<RequestStatus> errors;
    int completions = 0;

    observable::Subscriber<KovraEndpointGetResult, RequestStatus> Subscriber() {
        return observable::Subscriber<KovraEndpointGetResult, RequestStatus>(
            [this](const KovraEndpointGetResult& value) {
                std::lock_guard<std::mutex> lock(mutex);
                values.push_back(value);
            },
            [this] {
                std::lock_guard<std::mutex> lock(mutex);
                ++completions;
            },
            [this](const RequestStatus& status) {
                std::lock_guard<std::mutex> lock(mutex);
                errors.push_back(status);
            });
    }
    bool Ended() {
        std::lock_guard<std::mutex> lock(mutex);
        return completions + static_cast<int>(errors.size()) > 0;
    }
};

class KovraEndpointGetterTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestAuthority::Get().folder.empty()) {
            TAVRIN_SKIP_WITHOUT_HOST_CAPABILITY("openssl could not make the test certificates");
        }
        const auto& folder = TestAuthority::Get().folder;
        stub_ = std::make_unique<HttpsStub>(folder + "/server.pem", folder + "/server.key");
        dispatcher_ = services_.threading.concurrentDispatcherFactory->CreateMultiThreadedDispatcher(4, false);
        dispatcher_->Start();
    }
    void TearDown() override {
        if (stub_) {
            stub_->Stop();
        }
        if (dispatcher_) {
            dispatcher_->Stop();
            dispatcher_->WaitOnExit();
        }
    }

    std::shared_ptr<KovraEndpointGetter::ResultObservable> Get(
        const std::string& path, bool reportFailure = true,
        std::optional<std::chrono::microseconds> parallelRequestDelay = std::nullopt, uint64_t maxAttempts = 3) {
        return services_.getterFactory->GetEndpoint(stub_->Url(path), maxAttempts, reportFailure, parallelRequestDelay,
                                                    dispatcher_->GetDispatcher(), services_.telemetry);
    }

    // Fires every timer that falls due within the time, in steps, while requests run.
    void AdvanceUntil(const std::function<bool()>& done, std::chrono::microseconds step, int steps) {
        for (int index = 0; index < steps && !done(); ++index) {
            std::this_thread::sleep_for(20ms);
            services_.timers->AdvanceBy(step);
        }
    }

    DiscoveryTestServices services_;
    std::unique_ptr<HttpsStub> stub_;
    std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>> dispatcher_;
};

TEST_F(KovraEndpointGetterTest, AnAnswerIsOneValueWithTimingsAndTheQueryKeys) {
    stub_->SetRoute("/kovra/endPoints", HttpsStub::Route{{}, "https://a,https://b", 50ms});
    Received received;
    const auto subscription = Get("/kovra/endPoints")->Subscribe(received.Subscriber());
    ASSERT_TRUE(WaitUntil([&] { return received.Ended(); }));
    ASSERT_EQ(received.values.size(), 1u);
    EXPECT_EQ(received.values[0].body, "https://a,https://b");
    EXPECT_EQ(received.completions, 1);
    EXPECT_GE(received.values[0].latency, 50000);
    EXPECT_GE(received.values[0].totalTime, received.values[0].latency);

    const auto requests = stub_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query.rfind("version=" + services_.buildInfo->GetVersion() + "&_=", 0), 0u)
        << requests[0].query;
    const auto stamp = std::stoll(requests[0].query.substr(requests[0].query.find("&_=") + 3));
    const auto now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    EXPECT_LE(std::abs(now - stamp), 60000);

    // The round trip, once after the request was written ("http-body") and once from its start.
    const auto events = services_.telemetry->Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, std::optional<TelemetryMetricKind>(TelemetryMetricKind::HttpBody));
    EXPECT_FALSE(events[1].kind);
    for (const auto& event : events) {
        EXPECT_EQ(event.type, TelemetryEventType::RoundTripTime);
        ASSERT_TRUE(event.value);
        EXPECT_GE(std::get<uint64_t>(*event.value), 50u);
    }
}

TEST_F(KovraEndpointGetterTest, StatusesAreMappedAndRetriedAsTheyMust) {
    struct Case {
        std::vector<int> statuses;
        uint64_t maxAttempts;
        size_t requests;
        std::optional<RequestStatus> error;
        std::vector<std::chrono::microseconds> retryTimers;
        const char* ending;
    };
    const std::vector<Case> cases = {
        {{503, 503, 503}, 3, 3, RequestStatus::kCapacity, {1s, 4s}, "After trying [3] times. Will not retry"},
        {{500, 500, 500}, 3, 3, RequestStatus::kFailed, {}, "After trying [3] times. Will not retry"},
        {{502, 200}, 3, 2, std::nullopt, {}, nullptr},
        {{503, 200}, 3, 2, std::nullopt, {1s}, nullptr},
        {{404}, 3, 1, RequestStatus::kGone, {}, "Current attempt: [1]"},
        {{405}, 3, 1, RequestStatus::kBadRequest, {}, "Current attempt: [1]"},
        {{403}, 3, 1, RequestStatus::kFailed, {}, "Current attempt: [1]"},
        {{429}, 3, 1, RequestStatus::kRateLimited, {}, "Current attempt: [1]"},
        {{401}, 3, 1, RequestStatus::kUnauthorized, {}, "Current attempt: [1]"},
        {{500}, 1, 1, RequestStatus::kFailed, {}, "After trying [1] times"},
        {{503}, 0, 1, RequestStatus::kCapacity, {}, "After trying [0] times"},
    };
    int index = 0;
    for (const auto& testCase : cases) {
        const std::string path = "/case" + std::to_string(index++);
        SCOPED_TRACE(path);
        stub_->SetRoute(path, HttpsStub::Route{testCase.statuses, "wss://x.example/ws"});
        tavrin::test::CapturingLogSink sink;
        const size_t timersBefore = services_.timers->GetCreatedTimerCount();
        Received received;
        const auto subscription = Get(path, true, std::nullopt, testCase.maxAttempts)->Subscribe(received.Subscriber());
        AdvanceUntil([&] { return received.Ended(); }, 1s, 200);
        ASSERT_TRUE(WaitUntil([&] { return received.Ended(); }));
        EXPECT_EQ(stub_->CountRequests(path), testCase.requests);
        if (testCase.error) {
            ASSERT_EQ(received.errors.size(), 1u);
            EXPECT_EQ(received.errors[0], *testCase.error);
            EXPECT_TRUE(received.values.empty());
            EXPECT_TRUE(sink.Contains("] has failed with status [" + std::to_string(testCase.statuses.back())))
                << testCase.ending;
            EXPECT_TRUE(sink.Contains(testCase.ending));
        } else {
            ASSERT_EQ(received.values.size(), 1u);
            EXPECT_EQ(received.values[0].body, "wss://x.example/ws");
        }
        std::vector<std::chrono::microseconds> retryTimers;
        const auto timers = services_.timers->GetCreatedTimers();
        for (size_t timer = timersBefore; timer < timers.size(); ++timer) {
            retryTimers.push_back(timers[timer].first);
        }
        EXPECT_EQ(retryTimers, testCase.retryTimers);
    }
}

TEST_F(KovraEndpointGetterTest, AFailureWithoutAnAnswerIsFinalAndSilentWhenNotReported) {
    uint16_t port = 0;
    {
        // A port nothing listens on any more: connections are refused.
        Poco::Net::ServerSocket closed(Poco::Net::SocketAddress("127.0.0.1", 0));
        port = closed.address().port();
    }
    for (const bool report : {true, false}) {
        tavrin::test::CapturingLogSink sink;
        Received received;
        const auto observable =
            services_.getterFactory->GetEndpoint("https://localhost:" + std::to_string(port) + "/gone", 3, report,
                                                 std::nullopt, dispatcher_->GetDispatcher(), services_.telemetry);
        const auto subscription = observable->Subscribe(received.Subscriber());
        if (report) {
            ASSERT_TRUE(WaitUntil([&] { return received.Ended(); }));
            EXPECT_EQ(received.errors, std::vector<RequestStatus>{RequestStatus::kFailed});
            EXPECT_TRUE(sink.Contains("] has failed with status [-1] (as enum [failed]) and reason ["));
        } else {
            EXPECT_FALSE(WaitUntil([&] { return received.Ended(); }, 1s));
            EXPECT_FALSE(sink.Contains("] has failed with status ["));
        }
    }
}

TEST_F(KovraEndpointGetterTest, HedgingStartsASecondRequestOnlyAfterTheDelay) {
    struct Case {
        const char* name;
        HttpsStub::Route route;
        bool reportFailure;
        std::chrono::microseconds delay;
        // Requests made before the clock moves, and in all.
        size_t requestsBeforeDelay;
        size_t requests;
    };
    const std::vector<Case> cases = {
        // The first request stalls: the second one answers, once.
        {"stalled", HttpsStub::Route{{}, "wss://answer.example/ws", 0ms, {0}}, true, 500ms, 1, 2},
        // Answered before the delay: the timer is cancelled and no second request is made.
        {"fast", HttpsStub::Route{{}, "wss://answer.example/ws"}, true, 500ms, 1, 1},
        // A first request failing silently leaves the race to the second.
        {"silent-failure", HttpsStub::Route{{404}, "wss://answer.example/ws"}, false, 500ms, 1, 2},
        // No delay: both at once.
        {"zero", HttpsStub::Route{{}, "wss://answer.example/ws", 0ms, {0}}, true, 0us, 2, 2},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string path = std::string("/") + testCase.name;
        stub_->SetRoute(path, testCase.route);
        Received received;
        const auto subscription = Get(path, testCase.reportFailure, testCase.delay)->Subscribe(received.Subscriber());
        ASSERT_TRUE(WaitUntil([&] { return stub_->CountRequests(path) == testCase.requestsBeforeDelay; }));
        if (testCase.requests == testCase.requestsBeforeDelay) {
            ASSERT_TRUE(WaitUntil([&] { return received.Ended(); }));
        } else {
            std::this_thread::sleep_for(100ms);
            EXPECT_FALSE(received.Ended());
        }
        services_.timers->AdvanceBy(testCase.delay);
        ASSERT_TRUE(WaitUntil([&] { return received.Ended(); }));
        services_.timers->AdvanceBy(10s);
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(stub_->CountRequests(path), testCase.requests);
        ASSERT_EQ(received.values.size(), 1u);
        EXPECT_EQ(received.values[0].body, "wss://answer.example/ws");
        EXPECT_EQ(received.completions, 1);
        EXPECT_TRUE(received.errors.empty());
    }
}

}  // namespace
}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
