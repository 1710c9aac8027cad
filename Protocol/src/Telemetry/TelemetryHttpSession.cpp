/*
 * Posts telemetry bodies over HTTP and sends again after server errors, up to a limit. TrySend
 * builds a request whose callbacks record the outcome in a shared SendState, runs it, and reads
 * that state once Run returns; OnFailed decides whether another attempt follows. Sending is bound
 * to one thread, while Abort may come from a different one. An abort is final for the session: the
 * flag is never reset, so later sends are refused.
 */
#include "Protocol/Telemetry/TelemetryHttpSession.h"

#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/IRequest.h"
#include "Common/Http/ISession.h"
#include "Common/Http/MethodType.h"
#include "Common/Threading/IDispatcher.h"

#include <istream>
#include <iterator>
#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

namespace {

// Both bounds are inclusive: a 503 can be repeated, a 404 ends the send at once.
constexpr int kFirstServerError = 500;
constexpr int kLastServerError = 599;
constexpr const char* kAbortedText = "http request aborted. ";
constexpr const char* kFailedText = "http request failed. Reason: ";

// What one send's callbacks share: they may only run while TrySend runs, but a request kept alive
// elsewhere must not reach into TrySend's stack.
struct SendState {
    std::string body;
    std::string response;
    // Tells an empty answer from no answer; the caller's string is overwritten only when this is
    // set.
    bool hasResponse = false;
    bool succeeded = false;
    // Counted per TrySend, so each body starts with the full number of attempts.
    size_t resends = 0;
};

}  // namespace

TelemetryHttpSession::TelemetryHttpSession(std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory,
                                           std::shared_ptr<threading::IDispatcher> dispatcher, std::string uri,
                                           size_t maxResendAttempts, std::shared_ptr<http::ISession> httpSession,
                                           http::EncodingType encoding)
    : requestBuilderFactory_(std::move(requestBuilderFactory)),
      dispatcher_(std::move(dispatcher)),
      uri_(std::move(uri)),
      maxResendAttempts_(maxResendAttempts),
      httpSession_(std::move(httpSession)),
      encoding_(encoding) {}

void TelemetryHttpSession::Print(std::ostream* stream) const {
    *stream << "TelemetryHttpSession[uri=" << uri_ << ", maxResendAttempts=" << maxResendAttempts_ << "]";
}

bool TelemetryHttpSession::IsAborted() const {
    std::lock_guard<std::mutex> lock(abortMutex_);
    return aborted_;
}

// Returns true only if the request completed. The response pointer may be null; otherwise it
// receives the server's answer, or a text describing the failure or abort. It stays untouched when
// the session was aborted before the call.
bool TelemetryHttpSession::TrySend(const std::string& body, std::string* response) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (IsAborted()) {
        return false;
    }
    const auto state = std::make_shared<SendState>();
    state->body = body;

    std::shared_ptr<http::HttpRequestBuilder> builder = requestBuilderFactory_->Create();
    builder->WithDispatcher(dispatcher_)
        .WithUri(uri_)
        .WithContentType(kContentType)
        .WithMethod(http::MethodType::POST)
        .WithEncoding(encoding_)
        .WithKeepAlive(true)
        .WithSession(httpSession_)
        .WithWriteBodyCallback([this, state](const std::shared_ptr<http::IRequest>&, std::ostream& stream) {
            TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
            // The body is read and not consumed, so the same bytes can be written again for a
            // repeated attempt.
            stream.write(state->body.data(), static_cast<std::streamsize>(state->body.size()));
        })
        .WithReadResponseCallback(http::HttpRequestBuilder::SimpleReadResponseCallback(
            [this, state](const std::shared_ptr<http::IRequest>&, std::istream& stream) {
                TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
                state->response.assign(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
                state->hasResponse = true;
            }))
        .WithCompletedCallback([state](const std::shared_ptr<http::IRequest>&) { state->succeeded = true; })
        .WithFailedCallback(http::HttpRequestBuilder::SimpleFailedCallback(
            [this, state](const std::shared_ptr<http::IRequest>&, int status, const std::string& reason,
                          std::chrono::microseconds* retryDelay) {
                *retryDelay = std::chrono::microseconds(0);
                state->hasResponse = true;
                // The result says whether to send again. The pause has already been spent inside
                // OnFailed, hence the delay of zero.
                return OnFailed(status, reason, &state->resends, &state->response);
            }));
    std::shared_ptr<http::IRequest> request = builder->BuildRequest();
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        // Published under the mutex so that Abort can pick the request up from another thread
        // while Run is busy.
        currentRequest_ = request;
    }
    request->Run();
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        currentRequest_.reset();
    }
    // An abort while the request ran ends it in place of its own outcome; the text is written here, on
    // the sending thread, never by the aborting one.
    if (!state->succeeded && IsAborted()) {
        state->response = kAbortedText;
        state->hasResponse = true;
    }
    if (response != nullptr && state->hasResponse) {
        *response = std::move(state->response);
    }
    return state->succeeded;
}

bool TelemetryHttpSession::OnFailed(int status, const std::string& reason, size_t* resends, std::string* response) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    *response = kFailedText + reason;
    if (status < kFirstServerError || status > kLastServerError) {
        return false;
    }
    // Counts before comparing. With a limit of 2, the first and second failures give 1 and 2 and
    // are repeated, and the third gives 3 and stops, so a body is sent three times at most. A
    // limit of 0 means no repeat.
    if (++*resends > maxResendAttempts_) {
        return false;
    }
    std::unique_lock<std::mutex> lock(abortMutex_);
    // The predicate ignores spurious wake-ups and lets an abort cut the pause short. The lock is
    // held again afterwards, so the return below reads the flag safely.
    abortCondition_.wait_for(lock, kResendPause, [this] { return aborted_; });
    return !aborted_;
}

void TelemetryHttpSession::Abort() {
    std::shared_ptr<http::IRequest> request;
    {
        std::lock_guard<std::mutex> lock(requestMutex_);
        // Takes a reference of its own, so the request survives TrySend resetting currentRequest_,
        // and can be aborted below with no mutex held.
        request = currentRequest_;
    }
    {
        // Before the request is aborted: its send sees the abort when it looks.
        std::lock_guard<std::mutex> lock(abortMutex_);
        // Set under the mutex the waiter uses; otherwise the notification could slip in between
        // its check of the flag and its sleep, and the full pause would run.
        aborted_ = true;
    }
    abortCondition_.notify_all();
    if (request) {
        request->Abort();
    }
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
