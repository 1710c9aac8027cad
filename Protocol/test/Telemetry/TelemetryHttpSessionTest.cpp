/*
 * Tests the HTTP session that posts serialised telemetry, using a real server on the loopback
 * address. A test scripts the statuses the server answers with, sends through a session and
 * compares the result and response text with the requests the server recorded. Resend pauses pass
 * in real time, so the tests measure them with a steady clock. TrySend blocks its caller, so the
 * tests that abort a running send put it on a second thread. One mutex guards the server's
 * recorded requests and its hold flag, and one condition variable announces changes to both.
 */
#include "Protocol/Telemetry/TelemetryHttpSession.h"
#include "Protocol/Telemetry/TelemetryHttpSessionFactory.h"

#include "Common/Generic/IFactory.h"
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/OS/PlatformServices.h"
#include "Common/Threading/DispatcherFactory.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"

#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace protocol {
namespace telemetry {
namespace {

using namespace std::chrono_literals;

// A loopback HTTP server answering its requests by a script of statuses (the last one repeats), each
// answer's body "answer <n>" for the n-th request.
class ScriptedServer {
public:
    // Holds copies, as Poco's request object does not outlive the handler call.
    struct Request {
        std::string method;
        std::string contentType;
        std::string body;
    };

    // Port 0 lets the system choose a free port, which Uri() reads back from the socket. The list
    // needs at least one status.
    explicit ScriptedServer(std::vector<int> statuses)
        : statuses_(std::move(statuses)), socket_(Poco::Net::SocketAddress("127.0.0.1", 0)) {
        auto* params = new Poco::Net::HTTPServerParams;
        params->setKeepAlive(true);
        // Poco's smart pointers take over both the factory and the parameters, so neither is
        // deleted here.
        server_ = std::make_unique<Poco::Net::HTTPServer>(new Factory(this), socket_, params);
        // Started in the constructor's body, when the mutex and the other members declared after
        // the server exist; a request may use them from this point on.
        server_->start();
    }
    // Passing true also shuts down open connections, which keep-alive would otherwise leave
    // standing.
    ~ScriptedServer() { server_->stopAll(true); }

    std::string Uri() const { return "http://127.0.0.1:" + std::to_string(socket_.address().port()) + "/logs"; }

    std::vector<Request> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    bool WaitForRequests(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        // Returns false after 20 s, so a request that never comes fails the test instead of
        // hanging it.
        return condition_.wait_for(lock, 20s, [&] { return requests_.size() >= count; });
    }

    // While held, a request is recorded but not answered.
    void Hold(bool held) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = held;
        condition_.notify_all();
    }

private:
    class Handler final : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(ScriptedServer* server) : server_(server) {}
        void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
            server_->Serve(request, response);
        }

    private:
        ScriptedServer* const server_;
    };

    class Factory final : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(ScriptedServer* server) : server_(server) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
            // Poco deletes the handler once the request is answered.
            return new Handler(server_);
        }

    private:
        ScriptedServer* const server_;
    };

    void Serve(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
        Request seen{request.getMethod(), request.getContentType(), ""};
        // The body is read before the mutex is taken, as reading can wait on the network while a
        // test needs the mutex for Requests() or Hold().
        Poco::StreamCopier::copyToString(request.stream(), seen.body);
        size_t index = 0;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            requests_.push_back(seen);
            index = requests_.size();
            // Announced before the answer is held back, so a test can know that a request is in
            // flight.
            condition_.notify_all();
            // Waiting gives up the mutex, which lets Hold(false) get in. The result is ignored:
            // after 20 s the answer goes out anyway.
            condition_.wait_for(lock, 20s, [this] { return !held_; });
        }
        // The index counts from 1. With statuses {503, 200} the first request takes entry min(1,
        // 2) - 1 = 0, a 503, and the second and all later ones take entry 1, a 200.
        const int status = statuses_[std::min(index, statuses_.size()) - 1];
        const std::string body = "answer " + std::to_string(index);
        response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
        // Bodies of 204 are not allowed.
        const bool withBody = status != 204;
        response.setContentLength(withBody ? static_cast<std::streamsize>(body.size()) : 0);
        std::ostream& out = response.send();
        if (withBody) {
            out << body;
        }
        out.flush();
        condition_.notify_all();
    }

    const std::vector<int> statuses_;
    Poco::Net::ServerSocket socket_;
    std::unique_ptr<Poco::Net::HTTPServer> server_;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<Request> requests_;
    bool held_ = false;
};

// Fits the request builder's five-part constructor to the Create() without arguments that the
// session factory expects.
class RequestBuilders final : public generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>> {
public:
    RequestBuilders(std::shared_ptr<network::ITimerFactory> timers,
                    std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilders,
                    std::shared_ptr<const http::ISslContext> sslContext)
        : timers_(std::move(timers)),
          sessionBuilders_(std::move(sessionBuilders)),
          sslContext_(std::move(sslContext)) {}

    std::shared_ptr<http::HttpRequestBuilder> Create() const override {
        return std::make_shared<http::HttpRequestBuilder>(timers_, sessionBuilders_, sslContext_,
                                                          std::make_shared<const http::DecoderFactory>(),
                                                          std::make_shared<const http::EncoderFactory>());
    }

private:
    const std::shared_ptr<network::ITimerFactory> timers_;
    const std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilders_;
    const std::shared_ptr<const http::ISslContext> sslContext_;
};

class TelemetryHttpSessionTest : public ::testing::Test {
protected:
    std::shared_ptr<ITelemetryHttpSession> Session(const std::string& uri, size_t maxResendAttempts = 3) const {
        // The factory is a temporary, so the session has to go on working after its factory is
        // gone.
        return Factory(uri, maxResendAttempts).CreateTelemetryHttpSession();
    }

    // The limit counts only the sends after the first: with 1, a server that keeps failing sees
    // two requests.
    TelemetryHttpSessionFactory Factory(const std::string& uri, size_t maxResendAttempts = 3) const {
        const auto sessionBuilders =
            std::make_shared<const http::HttpSessionBuilderFactory>(sslContext_, services_.futureFactory);
        return TelemetryHttpSessionFactory(uri, 5s, maxResendAttempts,
                                           services_.dispatcherFactory->CreateCallingThreadDispatcher(),
                                           std::make_shared<RequestBuilders>(timers_, sessionBuilders, sslContext_),
                                           sessionBuilders, services_.futureFactory);
    }

    static std::chrono::steady_clock::duration Elapsed(std::chrono::steady_clock::time_point start) {
        return std::chrono::steady_clock::now() - start;
    }

    tavrin::test::ThreadingTestServices services_;
    // No test drives these timers, yet the resend pauses do end, so the pauses do not depend on
    // them.
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    const std::shared_ptr<const http::ISslContext> sslContext_ = os::PlatformServices::CreateSslContext();
    // Bytes of every value, as a serialised batch holds them.
    const std::string body_ = std::string("\x0A\x03log\x00\x80\xFF", 9);
};

TEST_F(TelemetryHttpSessionTest, OnlyStatus200SucceedsAndOnlyServerErrorsAreResent) {
    struct Case {
        std::vector<int> statuses;
        size_t maxResendAttempts;
        bool succeeds;
        size_t requests;
        std::string response;
    };
    // Other 2xx statuses count as failures too. The failure text quotes the body of the last
    // answer; a 204 has none, so its reason phrase, "No Content", takes that place.
    const std::vector<Case> cases = {
        {{200}, 3, true, 1, "answer 1"},
        {{400}, 3, false, 1, "http request failed. Reason: answer 1"},
        {{404}, 3, false, 1, "http request failed. Reason: answer 1"},
        {{201}, 3, false, 1, "http request failed. Reason: answer 1"},
        {{204}, 3, false, 1, "http request failed. Reason: No Content"},
        // Resent after a pause of 3 s each time, until the limit.
        {{503, 200}, 3, true, 2, "answer 2"},
        {{503, 500}, 1, false, 2, "http request failed. Reason: answer 2"},
    };
    for (const auto& c : cases) {
        ScriptedServer server(c.statuses);
        const auto session = Session(server.Uri(), c.maxResendAttempts);
        // No case expects this text, so a response that was never written fails the comparison.
        std::string response = "before";
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(session->TrySend(body_, &response), c.succeeds) << c.statuses[0];
        const auto elapsed = Elapsed(start);
        EXPECT_EQ(response, c.response) << c.statuses[0];
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), c.requests) << c.statuses[0];
        // A resend has to repeat the method, content type and whole body, including its zero byte,
        // so every recorded request is checked.
        for (const auto& request : requests) {
            EXPECT_EQ(request.method, "POST");
            EXPECT_EQ(request.contentType, "application/protobuf");
            EXPECT_EQ(request.body, body_);
        }
        if (c.requests > 1) {
            // There is one pause between two requests, so two requests need at least 3 s. Only the
            // lower bound is checked, as a slow machine may add to it.
            EXPECT_GE(elapsed, (c.requests - 1) * 3s) << c.statuses[0];
        }
    }
}

TEST_F(TelemetryHttpSessionTest, AnAbortEndsTheResendWaitAndEverySendAfterIt) {
    // The 503 repeats for every request and three resends are allowed, so without the abort the
    // send would go on for several pauses.
    ScriptedServer server({503});
    const auto session = Session(server.Uri());
    std::string response;
    bool succeeded = true;
    std::thread sender([&] { succeeded = session->TrySend(body_, &response); });
    // Makes sure the send has begun; aborting earlier would be the last case of this test, which
    // leaves the response untouched. Whether the abort then meets the request or the pause, the
    // result is the same.
    ASSERT_TRUE(server.WaitForRequests(1));
    const auto start = std::chrono::steady_clock::now();
    session->Abort();
    // The sending thread writes the result and the response, so they may be read only after the
    // join.
    sender.join();
    // Well before the 3 s pause would have ended.
    EXPECT_LT(Elapsed(start), 2s);
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(response, "http request aborted. ");
    EXPECT_EQ(server.Requests().size(), 1u);

    // Aborted while its request waits for the answer: the answer, a 200 that comes after the abort, is
    // not taken, and the aborted text is written by the sending thread as the send ends.
    ScriptedServer holding({200});
    // Set before the send starts, so the 200 cannot be answered ahead of the abort.
    holding.Hold(true);
    const auto inFlight = Session(holding.Uri());
    std::string inFlightResponse = "before";
    bool inFlightSucceeded = true;
    std::thread inFlightSender([&] { inFlightSucceeded = inFlight->TrySend(body_, &inFlightResponse); });
    ASSERT_TRUE(holding.WaitForRequests(1));
    // The abort has to come before the release. The other way round, the 200 could arrive first
    // and the send would succeed.
    inFlight->Abort();
    holding.Hold(false);
    inFlightSender.join();
    EXPECT_FALSE(inFlightSucceeded);
    EXPECT_EQ(inFlightResponse, "http request aborted. ");
    EXPECT_EQ(holding.Requests().size(), 1u);

    // Aborted before it sends: nothing reaches the server and the answer is left as it was.
    const auto aborted = Session(server.Uri());
    aborted->Abort();
    std::string untouched = "untouched";
    EXPECT_FALSE(aborted->TrySend(body_, &untouched));
    EXPECT_EQ(untouched, "untouched");
    // The one request is still that of the first send; the aborted session has added none.
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(TelemetryHttpSessionTest, ATransportErrorIsNotResentAndFactoriesAndSessionsPrintTheirSettings) {
    std::string uri;
    {
        // Lives just long enough to obtain a port. Once the scope ends nothing listens there, so
        // the send fails without any HTTP status.
        ScriptedServer closed({200});
        uri = closed.Uri();
    }
    const auto factory = Factory(uri);
    const auto session = factory.CreateTelemetryHttpSession();
    std::string response;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(session->TrySend(body_, &response));
    EXPECT_LT(Elapsed(start), 3s) << "no pause: not resent";
    EXPECT_EQ(response.rfind("http request failed. Reason: ", 0), 0u) << response;
    // The reason comes from the transport layer and its wording can vary, so the test asks only
    // that there is some.
    EXPECT_GT(response.size(), std::string("http request failed. Reason: ").size());

    std::ostringstream printed;
    session->Print(&printed);
    EXPECT_EQ(printed.str(), "TelemetryHttpSession[uri=" + uri + ", maxResendAttempts=3]");
    // Empties the stream, or the factory's text would follow the session's.
    printed.str("");
    factory.Print(&printed);
    // Only the beginning is compared, because the dispatcher prints its own text after it. The
    // timeout of 5 s appears in microseconds, as 5000000us.
    EXPECT_EQ(
        printed.str().rfind(
            "TelemetryHttpSessionFactory[uri=" + uri + ", timeout=5000000us, maxResendAttempts=3, dispatcher=", 0),
        0u)
        << printed.str();
    // Each session has a connection session of its own.
    EXPECT_NE(factory.CreateTelemetryHttpSession(), factory.CreateTelemetryHttpSession());
}

}  // namespace
}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
