/*
 * Gives admin client tests predictable back-offs and a real HTTP or HTTPS server on the loopback
 * interface. Poco asks Factory for a Handler per request, which passes it to Handle; that reads
 * the request, takes a scripted or default answer, records the request, and then replies, waits or
 * hangs. One mutex guards the scripts, the records, the hanging count and the stop flag, and the
 * condition variable wakes waiting handlers when Stop runs. Tests should script an answer before
 * they send the request meant to get it.
 */
#pragma once

#include "Api/Authentication/AdminApi.h"

#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Random/IRandomFloatGenerator.h"

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/Net/ServerSocket.h>
#include <Poco/StreamCopier.h>
#include <Poco/ThreadPool.h>
#include <Poco/URI.h>

#include <rapidjson/document.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace test {

// Always the same factor: every back-off is exactly that fraction of its ceiling.
class AdminApiFixedFactor : public random::IRandomFloatGenerator {
public:
    // Three quarters of the range 0 to 1, and exact as a float, so delays can be predicted: for a
    // ceiling of 60000 ms the share is 45000 ms.
    float GenerateRandomNumber() override { return 0.75f; }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }
};

// What an admin client of the tests runs on: back-offs of at most 60 s at a fixed share of their ceiling.
inline api::authentication::AdminApi::Services AdminApiTestServices(
    std::shared_ptr<const api::authentication::AdminApi::HttpRequestBuilderFactory> requests,
    std::shared_ptr<observable::ObservableFactory> observables,
    std::shared_ptr<threading::IDispatcherFactory> dispatchers) {
    api::authentication::AdminApi::Services services;
    services.httpRequestBuilderFactory = std::move(requests);
    services.observableFactory = std::move(observables);
    services.backoffDelayCalculator = std::make_shared<network::BackoffDelayCalculator>(
        std::make_shared<AdminApiFixedFactor>(), std::chrono::milliseconds(60000));
    services.dispatcherFactory = std::move(dispatchers);
    return services;
}

// An admin API on a loopback HTTPS port. Without a scripted answer it acts as the platform does: POST
// ".../auth" and ".../stream" answer "authenticationToken" or "streamToken" when the body carries the
// expected application id and secret (or, for an application's backend, whatever it carries), 401
// otherwise. Scripted answers, taken in order per path, give any status, any body, a delay, or no answer
// until the server stops. Every request is recorded, its body with the secret's value masked.
class AdminApiTestServer {
public:
    // Default builds this by position, as in Answer{401, body}, so status and body must stay the
    // first two members. With hang set, the other members are ignored.
    struct Answer {
        int status = 200;
        std::string body;
        std::chrono::milliseconds delay{0};
        bool hang = false;
    };

    struct Request {
        std::string method;
        std::string path;
        std::string contentType;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string body;
        // The body parsed; null when it is no JSON.
        std::shared_ptr<rapidjson::Document> json;
    };

    // Credentials the platform's routes check; none: an application's backend, which checks nothing.
    // Without a certificate it serves plain HTTP.
    AdminApiTestServer(const std::string& certificateFile, const std::string& keyFile, std::string applicationId,
                       std::string secret)
        : applicationId_(std::move(applicationId)),
          secret_(std::move(secret)),
          context_(certificateFile.empty()
                       ? nullptr
                       : new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, keyFile, certificateFile, "",
                                                Poco::Net::Context::VERIFY_NONE)),
          socket_(context_ ? Poco::Net::ServerSocket(
                                 Poco::Net::SecureServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context_))
                           : Poco::Net::ServerSocket(Poco::Net::SocketAddress("127.0.0.1", 0), 64)),
          pool_(2, 32) {
        // The server takes ownership of the parameters and of the factory, so neither is deleted
        // here. The 32 threads match the pool's maximum; a hanging or delayed request occupies one
        // of them.
        auto* params = new Poco::Net::HTTPServerParams;
        params->setMaxThreads(32);
        params->setKeepAlive(true);
        // Created in the body because handlers use mutex_ and other members declared after
        // server_, which exist only once the initialiser list has finished.
        server_ = std::make_unique<Poco::Net::HTTPServer>(new Factory(this), pool_, socket_, params);
        server_->start();
    }
    // Handlers hold a plain pointer to this object, so they must have ended before its members are
    // destroyed.
    ~AdminApiTestServer() { Stop(); }

    // A second call, such as the destructor's after an explicit Stop, finds server_ empty and
    // skips the shutdown.
    void Stop() {
        {
            // Setting the flag under the mutex means a handler that has just tested it cannot miss
            // the wake-up. The lock is released before the joins below, since waking handlers need
            // it to leave their wait.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        condition_.notify_all();
        if (server_) {
            server_->stopAll(true);
            // Waits for running handlers, so it must come after the flag and the notification: a
            // hanging handler would otherwise never return. The server is destroyed only after
            // that.
            pool_.joinAll();
            server_.reset();
        }
    }

    // The socket is bound to port 0, which lets the system pick a free port, so the number has to
    // be read back from the socket.
    uint16_t GetPort() const { return socket_.address().port(); }
    std::string Url(const std::string& path) const {
        return (context_ ? "https://localhost:" : "http://localhost:") + std::to_string(GetPort()) + path;
    }

    // Appends to what is queued for the path, so repeated calls extend the script. The path must
    // match without a query, as Handle strips it.
    void Script(const std::string& path, std::vector<Answer> answers) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto& queue = scripts_[path];
        queue.insert(queue.end(), answers.begin(), answers.end());
    }

    // Returns a copy, so the caller can go through it while handlers add more; the parsed
    // documents are shared. A request is recorded before its answer is sent, so a client that has
    // its answer finds its request here.
    std::vector<Request> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    size_t CountRequests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_.size();
    }
    // Counts requests that have begun to hang and does not go down again. A test can poll it to
    // know that a request is being held.
    size_t CountHanging() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return hanging_;
    }

private:
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(AdminApiTestServer* server) : server_(server) {}
        void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
            server_->Handle(request, response);
        }

    private:
        AdminApiTestServer* const server_;
    };

    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(AdminApiTestServer* server) : server_(server) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
            // Poco deletes the handler after the request, so anything that must last is kept in
            // the server object.
            return new Handler(server_);
        }

    private:
        AdminApiTestServer* const server_;
    };

    static std::string Member(const rapidjson::Document& json, const char* name) {
        // FindMember requires an object. A body that failed to parse leaves a null document, so it
        // ends here too and yields an empty string, like a missing or non-string member.
        if (!json.IsObject()) {
            return std::string();
        }
        const auto member = json.FindMember(name);
        if (member == json.MemberEnd() || !member->value.IsString()) {
            return std::string();
        }
        return std::string(member->value.GetString(), member->value.GetStringLength());
    }

    // The platform's own answer: its token, or 401 for wrong credentials.
    Answer Default(const std::string& path, const rapidjson::Document& json) const {
        // An empty application id turns the credential check off, which is the mode of an
        // application's backend.
        const bool platform = !applicationId_.empty();
        if (platform && (Member(json, "applicationId") != applicationId_ || Member(json, "secret") != secret_)) {
            return Answer{401, "{\"status\":\"unauthorized\"}"};
        }
        // The size test keeps the subtraction from wrapping round for short paths. For
        // "/tokens/auth", 12 characters long, the comparison starts at 7.
        if (path.size() >= 5 && path.compare(path.size() - 5, 5, "/auth") == 0) {
            return Answer{200, "{\"status\":\"ok\",\"authenticationToken\":\"authentication-token-1\"}"};
        }
        // Any path not ending in "/auth" is treated as a stream route. The session id goes into
        // the token, so "session" gives "stream-token-session" and a test can tell answers apart.
        return Answer{200, "{\"status\":\"ok\",\"streamToken\":\"stream-token-" + Member(json, "sessionId") + "\"}"};
    }

    void Handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
        Request recorded;
        recorded.method = request.getMethod();
        recorded.path = Poco::URI(request.getURI()).getPath();
        recorded.contentType = request.getContentType();
        for (const auto& header : request) {
            recorded.headers.emplace_back(header.first, header.second);
        }
        // Reads the whole body before the mutex is taken, so a slow sender does not hold up other
        // requests.
        Poco::StreamCopier::copyToString(request.stream(), recorded.body);
        auto json = std::make_shared<rapidjson::Document>();
        json->Parse(recorded.body.data(), recorded.body.size());
        if (!json->HasParseError()) {
            recorded.json = json;
        }
        Answer answer;
        // Held while the answer is chosen and the request recorded, so two requests on the same
        // path cannot take the same scripted answer.
        std::unique_lock<std::mutex> lock(mutex_);
        auto& queue = scripts_[recorded.path];
        if (!queue.empty()) {
            answer = queue.front();
            queue.pop_front();
        } else {
            answer = Default(recorded.path, *json);
        }
        // The recorded body never shows the secret's value (as JSON writes it: quotes and backslashes escaped).
        std::string escaped;
        // For a secret a"b the body contains a\"b, and the search must use that form to find it.
        for (const char c : secret_) {
            if (c == '"' || c == '\\') {
                escaped += '\\';
            }
            escaped += c;
        }
        const std::string secretText = "\"secret\":\"" + escaped + "\"";
        // Searches again after each replacement, so repeated members are masked too. An empty
        // secret skips the loop. The parsed json is left as it was sent.
        for (size_t at = recorded.body.find(secretText); !secret_.empty() && at != std::string::npos;
             at = recorded.body.find(secretText)) {
            recorded.body.replace(at, secretText.size(), "\"secret\":\"***\"");
        }
        // Recorded before any wait, so a test can see a request that is still unanswered. recorded
        // is moved from and must not be used after this.
        requests_.push_back(std::move(recorded));
        if (answer.hang) {
            ++hanging_;
            // Waiting releases the mutex, so other requests go on meanwhile. After Stop the
            // handler returns without having sent a response.
            condition_.wait(lock, [this] { return stopping_; });
            return;
        }
        // Returns at once for a delay of zero. If Stop comes during the delay, the wait ends early
        // and the answer is still attempted.
        condition_.wait_for(lock, answer.delay, [this] { return stopping_; });
        // Unlocked before writing to the network, so a slow client does not block other handlers
        // or the counters.
        lock.unlock();
        response.setStatusAndReason(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(answer.status));
        response.setContentType("application/json");
        response.setContentLength(static_cast<std::streamsize>(answer.body.size()));
        response.send() << answer.body;
    }

    const std::string applicationId_;
    const std::string secret_;
    // Null means plain HTTP. It must stay declared before socket_, whose initialiser reads it.
    Poco::Net::Context::Ptr context_;
    Poco::Net::ServerSocket socket_;
    Poco::ThreadPool pool_;
    std::unique_ptr<Poco::Net::HTTPServer> server_;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    bool stopping_ = false;
    size_t hanging_ = 0;
    std::map<std::string, std::deque<Answer>> scripts_;
    std::vector<Request> requests_;
};

}  // namespace test
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
