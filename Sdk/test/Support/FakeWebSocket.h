/*
 * Stands in for a network connection so that a test can play the remote side. Calls from the code
 * under test are counted or stored, while the Raise methods send events to the listeners it
 * registered. The two directions are not connected: Connect does not open the socket and
 * Disconnect does not close it, so the test has to follow up with RaiseOpen or RaiseClosed.
 * Counters and flags are atomic and the recorded text is behind a mutex, so the test may look at
 * them while another thread uses the socket.
 */
#pragma once

#include "Api/Networking/IWebSocket.h"

#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/Thread.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

// A socket driven by the test: it records what it is asked to do and raises the events it is told to.
class FakeWebSocket : public api::networking::IWebSocket {
public:
    explicit FakeWebSocket(const std::shared_ptr<const event::EventHandlerFactory>& factory, std::string name = "fake")
        : name_(std::move(name)),
          open_(factory->CreateEventHandler<OpenEventHandler>()),
          message_(factory->CreateEventHandler<MessageEventHandler>()),
          error_(factory->CreateEventHandler<ErrorEventHandler>()),
          closed_(factory->CreateEventHandler<ClosedEventHandler>()) {}

    void Print(std::ostream* stream) const override { *stream << "FakeWebSocket[" << name_ << "]"; }
    void Connect() override { ++connects; }
    void Disconnect() override {
        {
            const auto name = threading::Thread::GetThreadNameWithId(std::this_thread::get_id());
            std::lock_guard<std::mutex> lock(mutex_);
            disconnectThreadName_ = name;
        }
        ++disconnects;  // after the name, so that a test waiting for the count finds the name
    }
    bool IsOpen() const override { return isOpen.load(); }
    // Just the opposite of IsOpen, so a new socket reports closed before Connect was ever called.
    bool IsClosed() const override { return !isOpen.load(); }
    std::unique_ptr<disposable::IDisposable> RegisterOpenEventHandler(
        const OpenEventHandler::InternalDelegateType& listener) override {
        return open_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterMessageEventHandler(
        const MessageEventHandler::InternalDelegateType& listener) override {
        return message_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterErrorEventHandler(
        const ErrorEventHandler::InternalDelegateType& listener) override {
        return error_->AddListener(listener, "");
    }
    std::unique_ptr<disposable::IDisposable> RegisterClosedEventHandler(
        const ClosedEventHandler::InternalDelegateType& listener) override {
        return closed_->AddListener(listener, "");
    }
    bool Send(const std::string& message) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored whatever the result: with sendSucceeds false the caller is told that sending
        // failed, yet the message still shows up in Sent.
        sent_.push_back(message);
        return sendSucceeds.load();
    }

    void RaiseOpen() {
        // Set before the trigger, so that a listener asking IsOpen from its handler sees the new
        // state; RaiseClosed keeps the same order.
        isOpen = true;
        open_->Trigger(*this);
    }
    void RaiseClosed() {
        isOpen = false;
        closed_->Trigger(*this);
    }
    // Leaves isOpen alone; a test that wants an error to end the connection also calls
    // RaiseClosed.
    void RaiseError(int code, const std::string& text) { error_->Trigger(*this, code, text); }
    void RaiseMessage(const std::string& bytes) { message_->Trigger(*this, bytes); }

    std::vector<std::string> Sent() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return sent_;
    }
    // Empty until the first Disconnect, then the thread of the latest one.
    std::string DisconnectThreadName() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return disconnectThreadName_;
    }
    // Sum over the four events: two open listeners and one message listener give 3.
    uint64_t ListenerCount() const {
        return open_->GetListenerCount() + message_->GetListenerCount() + error_->GetListenerCount() +
               closed_->GetListenerCount();
    }

    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    std::atomic<bool> isOpen{false};
    std::atomic<bool> sendSucceeds{true};

private:
    const std::string name_;
    const std::shared_ptr<OpenEventHandler> open_;
    const std::shared_ptr<MessageEventHandler> message_;
    const std::shared_ptr<ErrorEventHandler> error_;
    const std::shared_ptr<ClosedEventHandler> closed_;
    // Guards sent_ and disconnectThreadName_; mutable because the const getters lock it too.
    mutable std::mutex mutex_;
    std::vector<std::string> sent_;
    std::string disconnectThreadName_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
