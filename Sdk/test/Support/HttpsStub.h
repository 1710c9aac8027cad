/*
 * Runs a real TLS server inside the test process and answers from a table of routes the test fills
 * in. For each connection's requests the server asks Factory for a Handler, which passes the
 * request to the stub's Handle; that logs it, looks up its route and answers, delays or holds it.
 * One mutex guards the routes, the request log and the stop flag, and the condition variable lets
 * Stop wake requests that are waiting.
 */
#pragma once

#include <Poco/Net/Context.h>
#include <Poco/Net/HTTPRequestHandler.h>
#include <Poco/Net/HTTPRequestHandlerFactory.h>
#include <Poco/Net/HTTPServer.h>
#include <Poco/Net/HTTPServerParams.h>
#include <Poco/Net/HTTPServerRequest.h>
#include <Poco/Net/HTTPServerResponse.h>
#include <Poco/Net/SecureServerSocket.h>
#include <Poco/ThreadPool.h>
#include <Poco/URI.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {
namespace test {

// An HTTPS server on a loopback port whose every path follows a script: the statuses of its first
// requests, then 200 with a body after a delay, or no answer at all until the stub stops.
class HttpsStub {
public:
    // The script of one path. Requests are indexed from 0 per path: with statuses {503, 503} and
    // hanging {3}, requests 0 and 1 get 503, request 2 gets 200 with the body after the delay, and
    // request 3 is held. An index covered by statuses is never held.
    struct Route {
        std::vector<int> statuses;
        std::string body;
        std::chrono::milliseconds delay{0};
        // The requests of these indexes get no answer until the stub stops.
        std::vector<size_t> hanging;
    };

    struct Request {
        std::string path;
        std::string query;
    };

    // Port 0 lets the system choose a free port, which GetPort reads back from the bound socket.
    HttpsStub(const std::string& certificateFile, const std::string& keyFile)
        : context_(new Poco::Net::Context(Poco::Net::Context::TLS_SERVER_USE, keyFile, certificateFile, "",
                                          Poco::Net::Context::VERIFY_NONE)),
          socket_(Poco::Net::SocketAddress("127.0.0.1", 0), 64, context_),
          pool_(2, 64) {
        auto* params = new Poco::Net::HTTPServerParams;
        params->setMaxThreads(64);
        params->setKeepAlive(true);
        // The server takes ownership of the factory and shares that of the parameters, so neither
        // is deleted here.
        server_ = std::make_unique<Poco::Net::HTTPServer>(new Factory(this), pool_, socket_, params);
        server_->start();
    }
    ~HttpsStub() { Stop(); }

    void Stop() {
        {
            // The flag is set under the mutex so that a handler cannot check it, miss the
            // notification and then sleep on.
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        condition_.notify_all();
        if (server_) {
            // Waiting handlers must have been woken before this point, since joinAll waits for
            // their threads to finish. A second Stop, such as the destructor's, finds server_
            // empty and skips this part.
            server_->stopAll(true);
            pool_.joinAll();
            server_.reset();
        }
    }

    uint16_t GetPort() const { return socket_.address().port(); }
    std::string Url(const std::string& path) const { return "https://localhost:" + std::to_string(GetPort()) + path; }

    void SetRoute(const std::string& path, Route route) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(route);
    }
    std::vector<Request> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    size_t CountRequests(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        size_t count = 0;
        for (const auto& request : requests_) {
            count += request.path == path ? 1 : 0;
        }
        return count;
    }

private:
    class Handler : public Poco::Net::HTTPRequestHandler {
    public:
        explicit Handler(HttpsStub* stub) : stub_(stub) {}
        void handleRequest(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) override {
            stub_->Handle(request, response);
        }

    private:
        HttpsStub* const stub_;
    };

    class Factory : public Poco::Net::HTTPRequestHandlerFactory {
    public:
        explicit Factory(HttpsStub* stub) : stub_(stub) {}
        Poco::Net::HTTPRequestHandler* createRequestHandler(const Poco::Net::HTTPServerRequest&) override {
            // The server deletes the handler once the request is done.
            return new Handler(stub_);
        }

    private:
        HttpsStub* const stub_;
    };

    void Handle(Poco::Net::HTTPServerRequest& request, Poco::Net::HTTPServerResponse& response) {
        const Poco::URI uri(request.getURI());
        int status = 200;
        Route route;
        std::unique_lock<std::mutex> lock(mutex_);
        // Counted before the request is logged, so the first request for a path has index 0.
        // Requests made before the route was set count too, and replacing a route does not restart
        // the numbering.
        const size_t index = CountLocked(uri.getPath());
        requests_.push_back(Request{uri.getPath(), uri.getQuery()});
        const auto found = routes_.find(uri.getPath());
        if (found == routes_.end()) {
            status = 404;
        } else {
            // Copied because the waits below release the mutex, during which SetRoute may replace
            // the entry.
            route = found->second;
            if (index < route.statuses.size()) {
                status = route.statuses[index];
            } else if (std::find(route.hanging.begin(), route.hanging.end(), index) != route.hanging.end()) {
                condition_.wait(lock, [this] { return stopping_; });
                return;
            } else {
                // Stopping cuts the delay short, and the request is then still answered with 200.
                condition_.wait_for(lock, route.delay, [this] { return stopping_; });
            }
        }
        // Sending happens without the lock, so a slow client does not hold up other requests or
        // the test.
        lock.unlock();
        const std::string body = status == 200 ? route.body : std::string();
        response.setStatus(static_cast<Poco::Net::HTTPResponse::HTTPStatus>(status));
        response.setContentLength(static_cast<std::streamsize>(body.size()));
        response.send() << body;
    }

    // The caller must hold mutex_. Handle uses this instead of CountRequests, which would lock the
    // same non-recursive mutex again.
    size_t CountLocked(const std::string& path) const {
        size_t count = 0;
        for (const auto& request : requests_) {
            count += request.path == path ? 1 : 0;
        }
        return count;
    }

    Poco::Net::Context::Ptr context_;
    Poco::Net::SecureServerSocket socket_;
    Poco::ThreadPool pool_;
    std::unique_ptr<Poco::Net::HTTPServer> server_;
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::map<std::string, Route> routes_;
    std::vector<Request> requests_;
    bool stopping_ = false;
};

}  // namespace test
}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
