#pragma once

#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Threading/FutureFactory.h"
#include "Http/PocoSslContext.h"

#include "CommonTest/WaitUntil.h"
#include "HttpTestDoubles.h"
#include "NginxServer.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace http {
namespace test {

// What a request reported through its callbacks.
class CallbackRecord {
public:
    // Events: "started", "write", "read <status>", "completed", "failed <status> <message>", "aborted".
    std::vector<std::string> Events() const;
    // Waits until the request ended (completed, failed without retry, or aborted).
    bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;
    std::string Body() const;
    boost::optional<uint64_t> ContentLength() const;
    HttpHeaders Headers() const;
    std::thread::id AbortedThread() const;

    // Attaches every callback to the builder. The failed callback asks for `retries` retries with `delay`.
    void Attach(HttpRequestBuilder& builder, const std::string& requestBody = "", int retries = 0,
                std::chrono::microseconds delay = std::chrono::microseconds(0));

    std::function<void(std::istream&)> onRead;

private:
    void Add(const std::string& event, bool ends);

    mutable std::mutex mutex_;
    mutable std::condition_variable condition_;
    std::vector<std::string> events_;
    bool ended_ = false;
    std::string body_;
    boost::optional<uint64_t> contentLength_;
    HttpHeaders headers_;
    std::thread::id abortedThread_;
    int retriesLeft_ = 0;
};

// A running nginx, the process's TLS client context trusting the test authority, a dispatcher with
// a thread of its own and timers the test fires.
class HttpClientFixture : public ::testing::Test {
protected:
    HttpClientFixture();

    HttpRequestBuilder Builder(const std::string& uri);
    std::shared_ptr<ISession> Session(const std::string& uri,
                                      std::chrono::microseconds timeout = std::chrono::seconds(10));
    // Runs the request and waits for its end.
    void RunToEnd(const std::shared_ptr<IRequest>& request, const CallbackRecord& record);

    NginxServer server_;
    std::shared_ptr<const threading::FutureFactory> futureFactory_;
    std::shared_ptr<const PocoSslContext> sslContext_;
    std::shared_ptr<QueueDispatcher> dispatcher_ = std::make_shared<QueueDispatcher>();
    std::shared_ptr<ManualTimerFactory> timers_ = std::make_shared<ManualTimerFactory>();
    std::shared_ptr<const HttpSessionBuilderFactory> sessionBuilderFactory_;
};

std::shared_ptr<const threading::FutureFactory> MakeFutureFactory();

}  // namespace test
}  // namespace http
}  // namespace tavrin
