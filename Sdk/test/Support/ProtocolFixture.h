/*
 * Runs a real protocol object against a fake socket, a settable clock and a hand-driven
 * dispatcher, so tests decide when messages arrive and when time passes. A request made on the
 * protocol is serialised to the socket, where the helpers parse it back and take its id; a reply
 * built with that id is raised on the socket and ends in the callback made by Record. Status
 * changes and online or offline events are collected in member lists. SetUp must have run before a
 * helper touches the protocol.
 */
#pragma once

#include "Api/Protocol/Protocol.h"

#include "CommonTest/FakeApplicationStatus.h"
#include "SdkTest/FakeWebSocket.h"
#include "SdkTest/ManualDispatcherWithDelay.h"

#include "CommonTest/SettableTimeProvider.h"

#include "Common/Random/IRandomFloatGenerator.h"

#include "kovra.pb.h"
#include "mq.pb.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace test {

using api::protocol::ConnectionStatus;
using api::protocol::Protocol;
using api::protocol::ProtocolSettings;
using api::protocol::RequestStatus;
using tavrin::test::SettableTimeProvider;

// The back-off draws this factor every time, so delays are known.
class FixedRandom : public tavrin::random::IRandomFloatGenerator {
public:
    // Lies midway between the minimum of 0 and the maximum of 1 reported below, so the draw stays
    // within the declared range.
    float GenerateRandomNumber() override { return 0.5f; }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }
};

// What a status callback delivered. The status starts as Ok, so a test must look at calls to tell
// a success from no answer yet; calls also shows a callback that ran twice.
struct Outcome {
    int calls = 0;
    RequestStatus status = RequestStatus::Ok;
    std::string text;
    std::string result;
};

// A protocol object on a fake socket, clock and dispatcher, with helpers to read what it sends and to
// answer it.
class ProtocolFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The info, back-off, clock and other collaborators are the fixture's own members, so a
        // test can steer them after the protocol has been built.
        protocol_ = Protocol::CreateProtocol(info_, backoff_, clock_, events_, disposables_, dispatcher_, notifier_,
                                             observables_, logger_, ProtocolSettings());
        protocol_->SetWebSocket(socket_);
        // The subscription and both registrations return handles, which are kept as members so
        // that they last as long as the test.
        statusSubscription_ = protocol_->GetObservableConnectionStatus()->Subscribe(
            tavrin::observable::Subscriber<ConnectionStatus, std::exception>(
                [this](const ConnectionStatus& status) { statuses_.push_back(status); }));
        online_ = protocol_->RegisterOnlineEventHandler([this](const tavrin::sdk::api::protocol::IProtocol&) {
            events_seen_.push_back("online");
            return true;
        });
        offline_ = protocol_->RegisterOfflineEventHandler([this](const tavrin::sdk::api::protocol::IProtocol&) {
            events_seen_.push_back("offline");
            return true;
        });
    }

    // The callback keeps the raw pointer, so the outcome must outlive any request still pending;
    // one from NewOutcome does. When a name is given, it joins the online and offline entries in
    // the same list, which lets a test check their relative order.
    tavrin::sdk::api::protocol::StatusCallback Record(Outcome* outcome, const char* name = nullptr) {
        return [this, outcome, name](const RequestStatus& status, const std::string& text, const std::string& result) {
            ++outcome->calls;
            outcome->status = status;
            outcome->text = text;
            outcome->result = result;
            if (name != nullptr) {
                events_seen_.push_back(name);
            }
        };
    }

    // A deque keeps references to its elements valid when more are added at the end, so earlier
    // outcomes can still be written to by their callbacks.
    Outcome& NewOutcome() { return outcomes_.emplace_back(); }

    // The scheduled reconnections, without the sweep of the request deadline.
    std::vector<int64_t> ReconnectDelays() const {
        std::vector<int64_t> delays;
        for (const auto& delay : dispatcher_->PendingDelays()) {
            // Delays are told apart by value alone: one that equals the default request timeout
            // counts as the sweep and is left out, whatever scheduled it.
            if (delay != ProtocolSettings().requestTimeout) {
                delays.push_back(delay.count());
            }
        }
        return delays;
    }

    ::mq::Request SentRequest(size_t index) {
        const auto sent = socket_->Sent();
        // EXPECT does not stop the function, so the index is tested again before it is used. If
        // nothing was sent, LastRequest passes 0 - 1, which wraps to the largest size_t; the check
        // then fails the test and an empty request is returned.
        EXPECT_LT(index, sent.size());
        ::mq::Request request;
        EXPECT_TRUE(index < sent.size() && request.ParseFromString(sent[index]));
        return request;
    }
    ::mq::Request LastRequest() { return SentRequest(socket_->Sent().size() - 1); }

    // Wraps the payload in the response envelope and delivers it as a socket message. The request
    // id is what ties the answer to its request, so it must come from a request that was sent.
    void Reply(const std::string& requestId, const std::string& type, const std::string& payload) {
        ::mq::Response response;
        response.set_requestid(requestId);
        response.set_type(type);
        response.set_payload(payload);
        socket_->RaiseMessage(response.SerializeAsString());
    }
    template <typename Message>
    void Reply(const std::string& requestId, const Message& message) {
        // The envelope's type is the full protobuf name, package included, for example
        // kovra.AuthenticateResponse.
        Reply(requestId, message.GetTypeName(), message.SerializeAsString());
    }

    // The status is passed on as given, so a test can also answer with a refusal.
    void AnswerAuthentication(const std::string& requestId, const std::string& status,
                              const std::string& sessionId = "session-1") {
        ::kovra::AuthenticateResponse response;
        response.set_status(status);
        response.set_sessionid(sessionId);
        Reply(requestId, response);
    }

    // Connect with a token, open the socket and accept the authentication.
    void ConnectAndAuthenticate() {
        Outcome& outcome = NewOutcome();
        protocol_->Connect("token-1", Record(&outcome));
        // The socket has to open before the last request is read, since that request is taken to
        // be the authentication.
        socket_->RaiseOpen();
        AnswerAuthentication(LastRequest().requestid(), "ok");
        ASSERT_EQ(outcome.status, RequestStatus::Ok);
        // Drops the events of the connection itself so that a test sees only later ones; the
        // collected statuses are kept.
        events_seen_.clear();
    }

    // Sends a ping and returns its id, for a test that wants to answer it later or leave it open.
    // The ping must go out at once, as the id is read from the last message on the socket.
    std::string PingId(Outcome* outcome) {
        protocol_->Ping("service", 1, Record(outcome));
        return LastRequest().requestid();
    }

    // Members are initialised in the order they are declared, and the factories below are built
    // from this one, so it has to come first.
    std::shared_ptr<tavrin::disposable::DisposableFactory> disposables_ =
        std::make_shared<tavrin::disposable::DisposableFactory>();
    std::shared_ptr<tavrin::event::EventHandlerFactory> events_ =
        std::make_shared<tavrin::event::EventHandlerFactory>(disposables_);
    std::shared_ptr<tavrin::observable::ObservableFactory> observables_ =
        std::make_shared<tavrin::observable::ObservableFactory>(
            std::make_shared<tavrin::observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<SettableTimeProvider> clock_ = std::make_shared<SettableTimeProvider>();
    // Shares the clock with the protocol, so both work from the same time.
    std::shared_ptr<ManualDispatcherWithDelay> dispatcher_ = std::make_shared<ManualDispatcherWithDelay>(clock_);
    std::shared_ptr<tavrin::test::FakeApplicationStatus> notifier_ =
        std::make_shared<tavrin::test::FakeApplicationStatus>(observables_);
    std::shared_ptr<tavrin::network::BackoffDelayCalculator> backoff_ =
        std::make_shared<tavrin::network::BackoffDelayCalculator>(std::make_shared<FixedRandom>(),
                                                                  std::chrono::milliseconds(60000));
    std::shared_ptr<tavrin::logging::Logger> logger_ =
        std::make_shared<tavrin::logging::Logger>("ProtocolTest", boost::none, false);
    tavrin::sdk::api::protocol::KovraInfo info_{
        tavrin::buildinfo::BuildInfo("1.2.3", "1.2", "abcdef", "cmake"),
        tavrin::environment::RunTimeInfo("ios", "12", "device-1", "Maker", "Model"), 5};
    std::shared_ptr<FakeWebSocket> socket_ = std::make_shared<FakeWebSocket>(events_);
    // Before the protocol, which calls back what is still pending when it goes.
    std::deque<Outcome> outcomes_;
    std::vector<ConnectionStatus> statuses_;
    std::vector<std::string> events_seen_;
    std::shared_ptr<Protocol> protocol_;
    // Declared after the protocol, so these handles are destroyed before the fixture's reference
    // to it; the lists their lambdas write to are declared earlier and go later.
    std::unique_ptr<tavrin::disposable::IDisposable> statusSubscription_;
    std::unique_ptr<tavrin::disposable::IDisposable> online_;
    std::unique_ptr<tavrin::disposable::IDisposable> offline_;
};

}  // namespace test
}  // namespace sdk
}  // namespace tavrin
