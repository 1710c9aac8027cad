#pragma once

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/KovraExpress.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Sdk/Kovra/MediaStreamEndedInfo.h"
#include "Sdk/Kovra/PublisherEndedInfo.h"

#include "../Api/AdminApiTestServer.h"
#include "../Api/Express/ExpressTestDoubles.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "CommonTest/FakeApplicationStatus.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/WaitUntil.h"
#include "SdkTest/MockKovra.h"
#include "SdkTest/MockMediaStream.h"
#include "SdkTest/MockPublisher.h"
#include "SdkTest/MockRenderer.h"
#include "SdkTest/MockUserMediaStream.h"
#include "SdkTest/NullProtocol.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// The device's network, connected from the start.
class SessionExpressNetwork : public tavrin::test::FakeApplicationStatus {
public:
    explicit SessionExpressNetwork(const std::shared_ptr<observable::ObservableFactory>& factory)
        : subject(factory->CreateBehaviorSubject<network::NetworkConnectionType, std::exception>()) {
        subject->OnNext(network::NetworkConnectionType::WiFi);
    }
    ObservablePointer<network::NetworkConnectionType> GetObservableNetworkConnectionType() const override {
        return subject;
    }
    const std::shared_ptr<observable::ISubject<network::NetworkConnectionType, std::exception>> subject;
};

// What the scripted session was asked and what it answers: each call takes the next scripted status of
// its kind (200 when none is left) and answers at once on the calling thread.
struct SessionExpressScript {
    using RequestStatus = tavrin::common::RequestStatus;
    struct Request {
        std::string kind;
        std::string token;
        std::vector<std::string> values;
    };

    std::mutex mutex;
    tavrin::kovra::Kovra::AuthenticationCallback authenticated;
    tavrin::kovra::Kovra::OnlineCallback online;
    tavrin::kovra::Kovra::OfflineCallback offline;
    size_t starts = 0;
    std::map<std::string, std::deque<RequestStatus>> statuses;
    std::vector<Request> requests;
    // While set, calls are kept unanswered in `held`.
    bool hold = false;
    std::vector<std::function<void()>> held;

    void Script(const std::string& kind, std::vector<RequestStatus> answers) {
        std::lock_guard<std::mutex> lock(mutex);
        auto& queue = statuses[kind];
        queue.insert(queue.end(), answers.begin(), answers.end());
    }
    // Records the request; false when the answer is held back.
    RequestStatus Take(const std::string& kind, const std::string& token, std::vector<std::string> values) {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(Request{kind, token, std::move(values)});
        auto& queue = statuses[kind];
        if (queue.empty()) {
            return RequestStatus::kOk;
        }
        const RequestStatus status = queue.front();
        queue.pop_front();
        return status;
    }
    std::vector<Request> Requests(const std::string& kind) {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<Request> found;
        for (const auto& request : requests) {
            if (request.kind == kind) {
                found.push_back(request);
            }
        }
        return found;
    }
    // Runs the answer now, or keeps it while held.
    void Answer(std::function<void()> answer) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (hold) {
                held.push_back(std::move(answer));
                return;
            }
        }
        answer();
    }
    void Release() {
        std::vector<std::function<void()>> answers;
        {
            std::lock_guard<std::mutex> lock(mutex);
            hold = false;
            answers.swap(held);
        }
        for (const auto& answer : answers) {
            answer();
        }
    }
};

// What a publish or subscribe callback received, in order.
class SessionExpressAnswers {
public:
    struct Answer {
        tavrin::common::RequestStatus status;
        std::shared_ptr<void> handle;
        std::shared_ptr<tavrin::kovra::Renderer> renderer;
    };

    tavrin::express::KovraExpress::SubscribeCallback Subscription() {
        return
            [this](const tavrin::common::RequestStatus& status,
                   const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                   const std::shared_ptr<tavrin::kovra::Renderer>& renderer) { Record(status, subscriber, renderer); };
    }
    tavrin::express::KovraExpress::PublishCallback Publication() {
        return [this](const tavrin::common::RequestStatus& status,
                      const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
            Record(status, publisher, nullptr);
        };
    }
    tavrin::express::KovraExpress::PublishWithPreviewCallback PublicationWithPreview() {
        return
            [this](const tavrin::common::RequestStatus& status,
                   const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                   const std::shared_ptr<tavrin::kovra::Renderer>& renderer) { Record(status, publisher, renderer); };
    }
    size_t Count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_.size();
    }
    // The n-th answer (from 1), once it came.
    Answer Get(size_t n) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return answers_.size() >= n ? answers_[n - 1]
                                    : Answer{tavrin::common::RequestStatus::kNotReady, nullptr, nullptr};
    }
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.clear();
    }

private:
    void Record(tavrin::common::RequestStatus status, std::shared_ptr<void> handle,
                std::shared_ptr<tavrin::kovra::Renderer> renderer) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_.push_back(Answer{status, std::move(handle), std::move(renderer)});
    }

    mutable std::mutex mutex_;
    std::vector<Answer> answers_;
};

// A published stream's handles, whose end the test triggers.
struct SessionExpressPublication {
    std::shared_ptr<::testing::NiceMock<MockPublisher>> publisher;
    std::shared_ptr<ExpressFakeObservable<tavrin::kovra::PublisherEndedInfo>> ended;
};

struct SessionExpressStream {
    std::shared_ptr<::testing::NiceMock<MockMediaStream>> stream;
    std::shared_ptr<ExpressFakeObservable<tavrin::kovra::MediaStreamEndedInfo>> ended;
};

// A session Express object over a scripted session, a real authentication service (with the application's
// token) and an admin client of the application's backend on loopback HTTP, which issues
// "stream-token-<session id>". Back-offs run on a clock the test advances.
class SessionExpressFixture : public ::testing::Test {
protected:
    using RequestStatus = tavrin::common::RequestStatus;
    using KovraExpress = api::express::KovraExpress;
    static constexpr const char* kSessionId = "session-7";

    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<const api::authentication::AdminApi> CreateAdmin(bool available);
    // The Express object; the session starts on the authentication service's thread.
    void CreateExpress(bool adminAvailable = true);
    // The session reports itself started and online; waits until the Express object knows.
    void GoOnline();
    // The same, without waiting for the Express object.
    void ReportOnline();
    // The authentication service's latest result says online.
    bool ServiceIsOnline();
    void GoOffline();
    bool IsOnline();

    // Local user media whose media stream the test can end.
    std::shared_ptr<::testing::NiceMock<MockUserMediaStream>> NewUserMedia(
        RequestStatus applyStatus = RequestStatus::kOk);
    SessionExpressPublication LastPublication();
    SessionExpressStream LastStream();
    // Moves the back-off clock until the condition holds (at most `span` of it).
    bool AdvanceUntil(const std::function<bool()>& condition,
                      std::chrono::milliseconds span = std::chrono::seconds(120));
    // Lets every back-off that could still be pending run out.
    void AdvancePastBackOffs() {
        AdvanceUntil([] { return false; }, std::chrono::seconds(10));
    }

    std::shared_ptr<api::SdkContext> context_ =
        api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
    const std::shared_ptr<tavrin::test::ManualTimerFactory> authenticationTimers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<tavrin::test::ManualTimerFactory> retryTimers_ =
        std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<SessionExpressNetwork> network_;
    const std::shared_ptr<ExpressFakeObservable<bool>> idle_ = std::make_shared<ExpressFakeObservable<bool>>();
    const std::shared_ptr<::testing::NiceMock<MockKovra>> kovra_ = std::make_shared<::testing::NiceMock<MockKovra>>();
    const std::shared_ptr<SessionExpressScript> script_ = std::make_shared<SessionExpressScript>();
    std::unique_ptr<api::test::AdminApiTestServer> server_;
    std::shared_ptr<const api::authentication::AdminApi> admin_;
    std::shared_ptr<api::authentication::AuthenticationService> service_;
    std::shared_ptr<KovraExpress> express_;
    // The session's protocol object, which lets subscribers be watched for data after reconnections.
    const std::shared_ptr<NullProtocol> protocol_ = std::make_shared<NullProtocol>();

    std::mutex handlesMutex_;
    std::vector<SessionExpressPublication> publications_;
    std::vector<SessionExpressStream> streams_;
    std::vector<SessionExpressStream> localStreams_;
    // The start status of every renderer the scripted streams create (Ok when empty).
    std::deque<tavrin::kovra::RendererStartStatus> rendererStarts_;
    std::vector<std::shared_ptr<::testing::NiceMock<MockRenderer>>> renderers_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
