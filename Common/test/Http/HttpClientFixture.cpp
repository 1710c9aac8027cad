/*
 * Runs HTTP requests against a local nginx and records what they report, so that tests can compare
 * the sequence of callbacks with an expected list. A test takes a builder from the fixture,
 * attaches a record to it, builds the request and passes both to RunToEnd. The callbacks append
 * events to the record under its mutex, and an ending event wakes the waiting test thread. Record
 * and builder must be joined before the request is built, and the record must outlive the
 * callbacks, which hold a bare pointer to it.
 */
#include "HttpClientFixture.h"

#include "Common/Environment/TimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"

#include <iterator>

namespace tavrin {
namespace http {
namespace test {

std::vector<std::string> CallbackRecord::Events() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

bool CallbackRecord::WaitForEnd(std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is checked before sleeping, so an end recorded earlier returns at once. On
    // timeout the result is the current value of ended_, normally false.
    return condition_.wait_for(lock, timeout, [this] { return ended_; });
}

std::string CallbackRecord::Body() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return body_;
}

boost::optional<uint64_t> CallbackRecord::ContentLength() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return contentLength_;
}

HttpHeaders CallbackRecord::Headers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return headers_;
}

std::thread::id CallbackRecord::AbortedThread() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return abortedThread_;
}

void CallbackRecord::Add(const std::string& event, bool ends) {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(event);
    // Once set, the flag stays set, and nothing resets it. A record therefore serves one request:
    // reused for a second, WaitForEnd would return immediately.
    ended_ = ended_ || ends;
    condition_.notify_all();
}

void CallbackRecord::Attach(HttpRequestBuilder& builder, const std::string& requestBody, int retries,
                            std::chrono::microseconds delay) {
    // Only the retry budget is set here; events and the end flag keep whatever they held.
    retriesLeft_ = retries;
    builder.WithStartedCallback([this](const std::shared_ptr<IRequest>&) { Add("started", false); })
        .WithCompletedCallback([this](const std::shared_ptr<IRequest>&) { Add("completed", true); })
        .WithAbortedCallback([this](const std::shared_ptr<IRequest>&) {
            {
                // This inner scope must close before Add is called, because Add locks the same
                // non-recursive mutex and would deadlock.
                std::lock_guard<std::mutex> lock(mutex_);
                abortedThread_ = std::this_thread::get_id();
            }
            Add("aborted", true);
        })
        .WithReadResponseCallback([this](const std::shared_ptr<IRequest>&, std::istream& body, int status,
                                         const boost::optional<uint64_t>& contentLength, const HttpHeaders& headers,
                                         const std::string&) {
            // The hook runs before the body is drained and without the lock held. If it throws,
            // neither the body nor a "read" event is recorded.
            if (onRead) {
                onRead(body);
            }
            std::string text((std::istreambuf_iterator<char>(body)), std::istreambuf_iterator<char>());
            {
                std::lock_guard<std::mutex> lock(mutex_);
                body_ = text;
                contentLength_ = contentLength;
                headers_ = headers;
            }
            Add("read " + std::to_string(status), false);
        })
        .WithFailedCallback([this, delay](const std::shared_ptr<IRequest>&, int status, const HttpHeaders& headers,
                                          const std::string& message, std::chrono::microseconds* retryDelay) {
            bool retry = false;
            {
                std::lock_guard<std::mutex> lock(mutex_);
                headers_ = headers;
                // With retries = 2 the first two failures return true and leave 1 and then 0; the
                // third returns false and ends the record. The budget never drops below zero.
                retry = retriesLeft_ > 0;
                retriesLeft_ -= retry ? 1 : 0;
            }
            *retryDelay = delay;
            Add("failed " + std::to_string(status) + " " + message, !retry);
            return retry;
        });
    // An empty body installs no write callback, so such requests never show a "write" event.
    if (!requestBody.empty()) {
        // The body is captured by value because the callback runs after Attach has returned, when
        // a default or temporary argument is gone.
        builder.WithWriteBodyCallback([this, requestBody](const std::shared_ptr<IRequest>&, std::ostream& body) {
            body << requestBody;
            Add("write", false);
        });
    }
}

std::shared_ptr<const threading::FutureFactory> MakeFutureFactory() {
    // The services are shared by the factories made here and stay alive until the process exits.
    static tavrin::test::ThreadingTestServices services;
    return std::make_shared<const threading::FutureFactory>(services.disposableFactory, services.eventHandlerFactory,
                                                            std::make_shared<environment::TimeProvider>());
}

// Members initialize in declaration order, so server_ already exists when its authority
// certificate is read, and the session factory comes last because it needs the TLS context and the
// future factory.
HttpClientFixture::HttpClientFixture()
    : futureFactory_(MakeFutureFactory()),
      sslContext_(std::make_shared<const PocoSslContext>(server_.GetPki().authorityCertificate)),
      sessionBuilderFactory_(std::make_shared<const HttpSessionBuilderFactory>(sslContext_, futureFactory_)) {}

HttpRequestBuilder HttpClientFixture::Builder(const std::string& uri) {
    HttpRequestBuilder builder(timers_, sessionBuilderFactory_, sslContext_, std::make_shared<const DecoderFactory>(),
                               std::make_shared<const EncoderFactory>());
    // These are defaults: a test can override them with later calls on the returned builder.
    builder.WithUri(uri).WithDispatcher(dispatcher_).WithKeepAlive(true).WithTimeout(std::chrono::seconds(10));
    return builder;
}

std::shared_ptr<ISession> HttpClientFixture::Session(const std::string& uri, std::chrono::microseconds timeout) {
    auto builder = sessionBuilderFactory_->CreateHttpSessionBuilder();
    builder->WithUri(uri).WithTimeout(timeout);
    return builder->BuildHttpSession();
}

void HttpClientFixture::RunToEnd(const std::shared_ptr<IRequest>& request, const CallbackRecord& record) {
    request->Run();
    EXPECT_TRUE(record.WaitForEnd()) << ::testing::PrintToString(record.Events());
    // The end is recorded from inside a callback, so the dispatcher may still be finishing that
    // task. Waiting for idle lets the test check that nothing else is reported afterwards.
    dispatcher_->WaitIdle();
}

}  // namespace test
}  // namespace http
}  // namespace tavrin
