#pragma once

#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IFuture.h"
#include "CommonTest/ThreadingTestServices.h"
#include "Webrtc/IArchivePipeline.h"
#include "WebrtcTest/MockRtcPeerConnection.h"

#include <gmock/gmock.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {
namespace test {

// What happened, in order, across connections, pipelines and callbacks.
class EventLog {
public:
    void Add(const std::string& event) {
        std::lock_guard<std::mutex> lock(mutex_);
        events_.push_back(event);
    }
    std::vector<std::string> Events() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return events_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> events_;
};

// A clean-up future on a clock of its own: WaitFor returns the configured status at once and
// records the time-out it was given.
class FakeCleanupFuture : public threading::IFuture<void> {
public:
    FakeCleanupFuture(std::shared_ptr<threading::FutureFactory> factory, threading::FutureStatus status)
        : factory_(std::move(factory)), status_(status) {}

    void Visit(const threading::ResultVisitor<void>&) override {}
    void MoveVisit(const threading::MoveResultVisitor<void>&) override {}
    void Wait() override {}
    threading::FutureStatus WaitFor(const std::chrono::microseconds& timeout) override {
        waitedFor.store(timeout.count());
        return status_;
    }
    void AddContinuation(const std::weak_ptr<threading::IFutureContinuation>&) override {}
    const threading::FutureFactory& GetFutureFactory() const override { return *factory_; }
    void Print(std::ostream* stream) const override { *stream << "FakeCleanupFuture"; }

    std::atomic<int64_t> waitedFor{-1};

private:
    const std::shared_ptr<threading::FutureFactory> factory_;
    const threading::FutureStatus status_;
};

// A connection whose clean-up and close are logged as "<event> <id>".
inline std::shared_ptr<testing::NiceMock<MockRtcPeerConnection>> MakeConnection(
    uint64_t id, const std::shared_ptr<EventLog>& log, const std::shared_ptr<threading::FutureFactory>& factory,
    threading::FutureStatus cleanupStatus = threading::FutureStatus::Ready,
    std::shared_ptr<FakeCleanupFuture>* cleanupFuture = nullptr) {
    auto connection = std::make_shared<testing::NiceMock<MockRtcPeerConnection>>();
    auto future = std::make_shared<FakeCleanupFuture>(factory, cleanupStatus);
    if (cleanupFuture != nullptr) {
        *cleanupFuture = future;
    }
    ON_CALL(*connection, GetPeerConnectionId()).WillByDefault(testing::Return(id));
    ON_CALL(*connection, Cleanup()).WillByDefault([log, id, future] {
        log->Add("cleanup " + std::to_string(id));
        return future;
    });
    ON_CALL(*connection, Close()).WillByDefault([log, id] { log->Add("close " + std::to_string(id)); });
    ON_CALL(*connection, Print(testing::_)).WillByDefault([id](std::ostream* stream) {
        *stream << "connection " << id;
    });
    return connection;
}

// Keeps the callbacks of every Close so that the test reports when it likes; or reports at once.
class FakeArchivePipeline : public IArchivePipeline {
public:
    enum class Behaviour { Hold, SucceedAtOnce, FailAtOnce };

    FakeArchivePipeline(std::string name, std::shared_ptr<EventLog> log, Behaviour behaviour = Behaviour::Hold,
                        std::string failureMessage = "")
        : name_(std::move(name)),
          log_(std::move(log)),
          behaviour_(behaviour),
          failureMessage_(std::move(failureMessage)) {}

    void Close(const std::function<void()>& success, const std::function<void(const std::string&)>& failure,
               const std::function<void()>& completion) override {
        log_->Add("archive close " + name_);
        ++closes;
        switch (behaviour_) {
            case Behaviour::Hold:
                success_ = success;
                failure_ = failure;
                completion_ = completion;
                break;
            case Behaviour::SucceedAtOnce:
                success();
                completion();
                break;
            case Behaviour::FailAtOnce:
                failure(failureMessage_);
                completion();
                break;
        }
    }

    // The callbacks are let go once reported, as a pipeline that has closed does.
    void Succeed() {
        auto success = std::move(success_);
        auto completion = std::move(completion_);
        failure_ = nullptr;
        success();
        completion();
    }
    void Fail(const std::string& message) {
        auto failure = std::move(failure_);
        auto completion = std::move(completion_);
        success_ = nullptr;
        failure(message);
        completion();
    }

    std::atomic<int> closes{0};

private:
    const std::string name_;
    const std::shared_ptr<EventLog> log_;
    const Behaviour behaviour_;
    const std::string failureMessage_;
    std::function<void()> success_;
    std::function<void(const std::string&)> failure_;
    std::function<void()> completion_;
};

}  // namespace test
}  // namespace webrtc
}  // namespace tavrin
