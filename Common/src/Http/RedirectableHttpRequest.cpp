/*
 * Follows a chain of redirections by running one generated request per hop. Run starts the first
 * hop. When a hop fails, OnHopFailed checks the status and TryFollow turns the location into a new
 * target and session; RunCurrentHop then starts the next hop from inside that failed callback. The
 * session, the target and the two origin and body flags change only between hops and take no lock,
 * while mutex_ guards the current request and the started and aborted flags, which Abort may touch
 * at any moment. The object must be owned by a shared_ptr, because Run and the forwarded callbacks
 * obtain it through shared_from_this and weak_from_this.
 */
#include "Http/RedirectableHttpRequest.h"

#include "Common/System/Checks.h"
#include "Http/LogSafeUri.h"
#include "Http/RequestCallbackForwarder.h"

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <algorithm>

namespace tavrin {
namespace http {
namespace {

constexpr int kMovedPermanently = 301;
constexpr int kFound = 302;
constexpr int kSeeOther = 303;
constexpr int kTemporaryRedirect = 307;
constexpr int kPermanentRedirect = 308;
constexpr const char* kLocationHeader = "location";
constexpr const char* kTooManyRedirects = "Too many redirects";

// Other 3xx statuses, such as 300 or 304, are not followed and reach the caller's failed callback
// with their message unchanged.
bool IsRedirection(int status) {
    return status == kMovedPermanently || status == kFound || status == kSeeOther || status == kTemporaryRedirect ||
           status == kPermanentRedirect;
}

// Header names are compared without regard to case, and the first match wins. The result points
// into the given headers, so it is valid only as long as they are; null means there is no such
// header.
const std::string* FindLocation(const HttpHeaders& headers) {
    for (const auto& header : headers) {
        if (Poco::icompare(header.first, kLocationHeader) == 0) {
            return &header.second;
        }
    }
    return nullptr;
}

bool IsSameOrigin(const Poco::URI& first, const Poco::URI& second) {
    return Poco::icompare(first.getScheme(), second.getScheme()) == 0 &&
           Poco::icompare(first.getHost(), second.getHost()) == 0 && first.getPort() == second.getPort();
}

// TryResolve uses this to tell a redirection it must refuse from one where the body can simply be
// dropped.
bool MayCarryBody(MethodType method) {
    return method != MethodType::GET && method != MethodType::HEAD;
}

// Blanks and control characters: a request line or a log line must not carry them as they are.
bool IsBlankOrControl(char character) {
    // Where char is signed, a byte such as 0xC3 of a UTF-8 sequence would be negative and pass for
    // a control character; as unsigned it is 195 and stays as it is.
    const auto byte = static_cast<unsigned char>(character);
    return byte <= 0x20 || byte == 0x7F;
}

bool HasBlankOrControl(const std::string& text) {
    return std::any_of(text.begin(), text.end(), IsBlankOrControl);
}

// RFC 3986, section 2.1: the blanks and control characters, percent-encoded; everything else as it is.
std::string PercentEncodeBlanksAndControls(const std::string& text) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char character : text) {
        if (IsBlankOrControl(character)) {
            const auto byte = static_cast<unsigned char>(character);
            encoded += '%';
            // The high four bits give the first digit and the low four the second: a line feed,
            // 0x0A, becomes "%0A". A percent sign already in the text is left alone, so encoded
            // text is not encoded twice.
            encoded += kHexDigits[byte >> 4];
            encoded += kHexDigits[byte & 0x0F];
        } else {
            encoded += character;
        }
    }
    return encoded;
}

// A location as refusals quote it: secrets masked, and nothing that could end or forge a log line.
std::string Quoted(const std::string& location) {
    return PercentEncodeBlanksAndControls(LogSafeUri::Mask(location));
}

}  // namespace

// What TryResolve works out for the next hop. It is kept apart from the members so that a refused
// redirection leaves the state of the current hop as it was.
struct RedirectableHttpRequest::Redirection {
    HttpRequestTarget target;
    bool leavesFirstOrigin = false;
    bool sendsBody = true;
};

RedirectableHttpRequest::RedirectableHttpRequest(const std::string& uri, MethodType method,
                                                 const std::shared_ptr<ISession>& session,
                                                 const SessionProvider& sessionProvider,
                                                 RequestGenerator&& requestGenerator, const RequestCallbacks& callbacks,
                                                 uint64_t maxRedirections)
    : callbacks_(callbacks),
      requestGenerator_(std::move(requestGenerator)),
      sessionProvider_(sessionProvider),
      firstUri_(uri),
      session_(session),
      target_{uri, method, true},
      remainingRedirections_(maxRedirections) {
    TAVRIN_CHECK(callbacks_.readResponse || callbacks_.completed,
                 "At least one of completed callback and readResponse callback should not be null");
    TAVRIN_CHECK(session_ != nullptr, "Session cannot be null");
    TAVRIN_CHECK(static_cast<bool>(sessionProvider_), "Session provider function cannot be null");
    TAVRIN_CHECK(maxRedirections != 0, "Request must allow at least one redirection");
    // The checks look at the members, not the parameters: the generator parameter has already been
    // moved from here.
    TAVRIN_CHECK(static_cast<bool>(requestGenerator_), "Request generation function cannot be null");
}

void RedirectableHttpRequest::Print(std::ostream* stream) const {
    *stream << "RedirectableHttpRequest["
            << "remainingRedirections=[" << remainingRedirections_.load() << "], "
            << "request=[";
    {
        // The lock is held while the hop's request prints itself, so that Print must not call back
        // into this object: the mutex is not recursive.
        std::lock_guard<std::mutex> lock(mutex_);
        if (currentRequest_) {
            currentRequest_->Print(stream);
        } else {
            *stream << "Uninitialized";
        }
    }
    *stream << "]]";
}

void RedirectableHttpRequest::Abort() {
    std::shared_ptr<IRequest> current;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (aborted_) {
            return;
        }
        aborted_ = true;
        // The pointer is copied under the lock, but the hop is aborted after its release, since
        // that may run the caller's aborted callback, which is free to call this object again.
        current = currentRequest_;
    }
    if (current) {
        current->Abort();
        return;
    }
    // Not run yet, or between two hops: no request of ours will report the abort.
    const std::shared_ptr<IRequest> self = weak_from_this().lock();
    if (self && callbacks_.aborted) {
        callbacks_.aborted(self);
    }
}

void RedirectableHttpRequest::Run() {
    // Keeps this object alive until the first hop's Run returns, even if a callback drops the
    // caller's last reference.
    const std::shared_ptr<RedirectableHttpRequest> self = shared_from_this();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        TAVRIN_CHECK(!started_, "Cannot run request twice");
        started_ = true;
        // An Abort before Run has already been reported by Abort itself, so nothing is called
        // here.
        if (aborted_) {
            return;
        }
    }
    RunCurrentHop();
}

void RedirectableHttpRequest::RunCurrentHop() {
    // A strong pointer would make a cycle if the generated request keeps its callbacks, since this
    // object holds that request in currentRequest_.
    const std::weak_ptr<IRequest> outer = weak_from_this();
    RequestCallbacks forwarders;
    forwarders.readResponse = RequestCallbackForwarder<ReadResponseCallback>(callbacks_.readResponse, outer);
    forwarders.started = RequestCallbackForwarder<RequestCallback>(callbacks_.started, outer);
    forwarders.completed = RequestCallbackForwarder<RequestCallback>(callbacks_.completed, outer);
    forwarders.aborted = RequestCallbackForwarder<RequestCallback>(callbacks_.aborted, outer);
    // Called only while this request lives, so `this` is valid whenever the forwarder calls.
    forwarders.failed = RequestCallbackForwarder<FailedCallback>(
        [this](const std::shared_ptr<IRequest>& self, int status, const HttpHeaders& headers,
               const std::string& message, std::chrono::microseconds* retryDelay) {
            return OnHopFailed(self, status, headers, message, retryDelay);
        },
        outer);
    // Once a 303 or a change of origin has dropped the body, the generated request gets no
    // writeBody at all and so cannot reach the caller's body writer.
    if (sendsBody_) {
        forwarders.writeBody = RequestCallbackForwarder<WriteBodyCallback>(callbacks_.writeBody, outer);
    }

    const std::shared_ptr<IRequest> request = requestGenerator_(target_, session_, forwarders);
    TAVRIN_CHECK(request != nullptr, "Request generation function returned no request");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An Abort that came while the request was being generated found no current request and
        // reported to the caller itself, so the new request is dropped without being run.
        if (aborted_) {
            return;
        }
        currentRequest_ = request;
    }
    // Run outside the lock, because a failure reported during the call leads to TryFollow, which
    // takes the same mutex. An Abort may slip in between publishing the request and this call, so
    // the generated request must cope with being aborted before it runs.
    request->Run();
}

bool RedirectableHttpRequest::OnHopFailed(const std::shared_ptr<IRequest>& self, int status, const HttpHeaders& headers,
                                          const std::string& message, std::chrono::microseconds* retryDelay) {
    std::string outcome = message;
    if (IsRedirection(status)) {
        if (remainingRedirections_.load() > 0) {
            // Spent before the location is read, so a redirection with a missing or refused
            // location costs one too. It also has to come before TryFollow, where the next hop may
            // already fail and look at the count. With a limit of 2, the first two redirections
            // leave 1 and 0, and the third is reported as too many.
            remainingRedirections_.fetch_sub(1);
            if (const std::string* location = FindLocation(headers)) {
                std::string refusal = TryFollow(status, *location);
                if (refusal.empty()) {
                    // The hop that received the redirection makes no further attempt.
                    return false;
                }
                outcome = std::move(refusal);
            }
        } else {
            outcome = kTooManyRedirects;
        }
    }
    // The caller sees the original status and headers, with the message replaced only if a
    // redirection was refused. Its answer and the retry delay go back to the hop unchanged;
    // without a failed callback the answer is false.
    return callbacks_.failed ? callbacks_.failed(self, status, headers, outcome, retryDelay) : false;
}

std::string RedirectableHttpRequest::TryFollow(int status, const std::string& location) {
    Redirection redirection;
    std::string refusal;
    if (!TryResolve(status, location, &redirection, &refusal)) {
        return refusal;
    }
    // Taken now because the target is moved away below, while the last error message still needs
    // the location.
    const std::string logSafeLocation = LogSafeUri::Mask(redirection.target.uri);
    std::shared_ptr<ISession> session = session_;
    // The current session is kept while it is valid for the new location; the provider is asked
    // only when it is not.
    if (!session->IsValidForUri(redirection.target.uri)) {
        try {
            session = sessionProvider_(redirection.target.uri);
        } catch (const std::exception& exception) {
            return "Cannot make a session for redirect location [" + logSafeLocation + "]: " + exception.what();
        }
        if (!session) {
            return "No session for redirect location [" + logSafeLocation + "]";
        }
    }
    // From here on the redirection is committed. Every refusal above returns before any member has
    // changed.
    session_ = std::move(session);
    target_ = std::move(redirection.target);
    leftFirstOrigin_ = redirection.leavesFirstOrigin;
    sendsBody_ = redirection.sendsBody;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The finished hop must no longer be the current one: an Abort arriving before the next
        // request is published then reports to the caller itself instead of going to a request
        // that is already over.
        currentRequest_.reset();
    }
    try {
        RunCurrentHop();
    } catch (const std::exception& exception) {
        // An exception from generating or running the next hop becomes a message, so OnHopFailed
        // can pass it to the caller's failed callback.
        return "Cannot follow redirection to [" + logSafeLocation + "]: " + exception.what();
    }
    // Also the result when RunCurrentHop stopped because of an Abort, so an abort is not reported
    // as a failure as well.
    return std::string();
}

bool RedirectableHttpRequest::TryResolve(int status, const std::string& location, Redirection* redirection,
                                         std::string* refusal) const {
    Poco::URI next;
    try {
        // RFC 9110, section 10.2.2: a relative reference is resolved against the URI of this hop.
        const Poco::URI base(target_.uri);
        if (location.compare(0, 2, "//") == 0) {
            // A network-path reference (RFC 3986, section 4.2), which the URI class reads as a path.
            next = Poco::URI(base.getScheme() + ":" + location);
        } else {
            next = Poco::URI(base, location);
        }
    } catch (const Poco::Exception&) {
        *refusal = "Invalid redirect location [" + Quoted(location) + "]";
        return false;
    }
    // No host or user holds them; elsewhere they are percent-encoded below.
    if (HasBlankOrControl(next.getHost()) || HasBlankOrControl(next.getUserInfo())) {
        *refusal = "Invalid redirect location [" + Quoted(location) + "]";
        return false;
    }
    if ((next.getScheme() != "http" && next.getScheme() != "https") || next.getHost().empty()) {
        *refusal = "Unsupported redirect location [" + Quoted(location) + "]";
        return false;
    }

    // RFC 9110, section 15.4.4: the request after a 303 is a GET (or HEAD) without the body.
    MethodType method = target_.method;
    bool sendsBody = sendsBody_;
    // A POST answered with 303 goes on as a GET without a body, and a HEAD stays a HEAD. The other
    // redirection statuses keep both the method and the body.
    if (status == kSeeOther && method != MethodType::HEAD) {
        method = MethodType::GET;
        sendsBody = false;
    }
    bool sameOrigin = false;
    try {
        sameOrigin = IsSameOrigin(Poco::URI(firstUri_), next);
    } catch (const Poco::Exception&) {
        // A first URI that does not parse shares no origin with anything.
    }
    // Once set it stays set: after going from origin A to B and back to A, the request is still
    // treated as having left.
    const bool leavesFirstOrigin = leftFirstOrigin_ || !sameOrigin;
    if (leavesFirstOrigin) {
        // Refuses only if there is a body to resend. A POST with a body writer redirected by 307
        // to another host stops here; after a 303 it has become a GET and goes on, as does a POST
        // without a writer.
        if (sendsBody && MayCarryBody(method) && callbacks_.writeBody) {
            *refusal = "Redirect to another origin would resend the request body";
            return false;
        }
        sendsBody = false;
        next.setUserInfo(std::string());
    }
    // The URI class keeps the query as received: a blank there would split the next request line.
    std::string nextUri = PercentEncodeBlanksAndControls(next.toString());
    // The URI class can write a host it read that it cannot read again ("http://[[x]y" gives "http://[x").
    try {
        const Poco::URI reread(nextUri);
    } catch (const Poco::Exception&) {
        *refusal = "Invalid redirect location [" + Quoted(location) + "]";
        return false;
    }
    // Filled in only after the last check, so a refusal leaves it untouched. The last field of the
    // target is true only while no hop has left the first origin, as it is for the first hop in
    // the constructor.
    redirection->target = HttpRequestTarget{std::move(nextUri), method, !leavesFirstOrigin};
    redirection->leavesFirstOrigin = leavesFirstOrigin;
    redirection->sendsBody = sendsBody;
    return true;
}

}  // namespace http
}  // namespace tavrin
