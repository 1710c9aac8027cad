#pragma once

// What the installed SDK's publisher and subscriber share: a session started with the application's id and
// secret, the stream tokens its administrative requests issue, and waits that run the main queue, where
// the SDK delivers its callbacks.
#include "Common/Threading/Apple/MainQueue.h"
#include "Common/Threading/Thread.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/Kovra.h"
#include "Sdk/Kovra/KovraAdmin.h"
#include "Sdk/Kovra/KovraFactory.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace consumer {

using Clock = std::chrono::steady_clock;

// Runs the main queue until `done` holds; false at the deadline.
inline bool PumpUntil(const std::function<bool()>& done, Clock::time_point deadline) {
    while (!done()) {
        if (Clock::now() >= deadline) {
            return false;
        }
        tavrin::threading::apple::MainQueue::Instance().RunFor(std::chrono::milliseconds(10));
    }
    return true;
}

// A session's shutdown leaves some work to finish on the SDK's own threads (a backend connection closes
// on one, which nobody waits for). Returning from main destroys static objects that such a thread may
// still use, so a program lets them end first, for at most `limit`.
inline void LetSdkThreadsEnd(std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = Clock::now() + limit;
    while (tavrin::threading::Thread::CountListedThreads() != 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class ConsumerSession {
public:
    // The backend's base URI and the file of "applicationId=<id>" and "secret=<secret>" lines.
    ConsumerSession(const std::string& backendUri, const std::string& applicationFile) {
        std::ifstream file(applicationFile);
        for (std::string line; std::getline(file, line);) {
            const auto equals = line.find('=');
            const std::string key = line.substr(0, equals);
            if (equals != std::string::npos && (key == "applicationId" || key == "secret")) {
                (key == "secret" ? secret_ : applicationId_) = line.substr(equals + 1);
            }
        }
        if (applicationId_.empty() || secret_.empty()) {
            throw std::runtime_error("no application id or secret in " + applicationFile);
        }
        session_ = tavrin::kovra::KovraFactory::CreateKovra(backendUri);
        // The administrative requests (starting with a secret, issuing tokens) are the innermost session's.
        admin_ = std::dynamic_pointer_cast<tavrin::kovra::KovraAdmin>(
            tavrin::sdk::api::TransparentDecoratorHelper::Unwrap(session_));
        if (!admin_) {
            throw std::runtime_error("the session has no administrative requests");
        }
        tavrin::kovra::KovraInitializeOptions options;
        options.ConfigureLogging = false;
        options.EnableProcessTerminationSignalHandling = false;
        session_->Initialize(options);
    }

    ~ConsumerSession() {
        if (started_) {
            session_->Stop();
        }
        session_->Shutdown();
    }

    tavrin::kovra::Kovra& Get() { return *session_; }

    // Authenticates and waits until the session is online.
    bool Start(Clock::time_point deadline) {
        auto answer = std::make_shared<Answer>();
        started_ = true;
        admin_->Start(
            applicationId_, secret_,
            [answer](const std::shared_ptr<tavrin::kovra::Kovra>&, tavrin::common::RequestStatus status,
                     const std::string& sessionId) { answer->Set(status, sessionId); },
            [answer](const std::shared_ptr<tavrin::kovra::Kovra>&) { answer->SetOnline(); }, [](const auto&) {});
        if (!PumpUntil([answer] { return answer->IsOnline() || answer->Failed(); }, deadline) || answer->Failed()) {
            return false;
        }
        sessionId_ = answer->Value();
        return true;
    }

    // A token to publish (no origin) or to subscribe to the origin stream; empty when none was issued in time.
    std::string IssueStreamToken(const std::string& originStreamId, Clock::time_point deadline) {
        auto answer = std::make_shared<Answer>();
        admin_->IssueStreamToken(
            applicationId_, secret_, sessionId_,
            [answer](const std::shared_ptr<tavrin::kovra::Kovra>&, const tavrin::common::RequestStatus& status,
                     const std::string& token) { answer->Set(status, token); },
            originStreamId, {});
        if (!PumpUntil([answer] { return answer->Answered(); }, deadline) || answer->Failed()) {
            return "";
        }
        return answer->Value();
    }

private:
    class Answer {
    public:
        void Set(tavrin::common::RequestStatus status, const std::string& value) {
            std::lock_guard<std::mutex> lock(mutex_);
            status_ = status;
            value_ = value;
        }
        void SetOnline() {
            std::lock_guard<std::mutex> lock(mutex_);
            online_ = true;
        }
        bool Answered() const {
            std::lock_guard<std::mutex> lock(mutex_);
            return status_.has_value();
        }
        bool Failed() const {
            std::lock_guard<std::mutex> lock(mutex_);
            return status_.has_value() && *status_ != tavrin::common::RequestStatus::kOk;
        }
        bool IsOnline() const {
            std::lock_guard<std::mutex> lock(mutex_);
            return online_;
        }
        std::string Value() const {
            std::lock_guard<std::mutex> lock(mutex_);
            return value_;
        }

    private:
        mutable std::mutex mutex_;
        std::optional<tavrin::common::RequestStatus> status_;
        std::string value_;
        bool online_ = false;
    };

    std::string applicationId_;
    std::string secret_;
    std::string sessionId_;
    bool started_ = false;
    std::shared_ptr<tavrin::kovra::Kovra> session_;
    std::shared_ptr<tavrin::kovra::KovraAdmin> admin_;
};

}  // namespace consumer
