#include "Http/PocoHttpRequest.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/Threading/FutureFactory.h"
#include "Http/LogSafeUri.h"

#include <Poco/Exception.h>
#include <Poco/Net/HTTPMessage.h>
#include <Poco/String.h>
#include <Poco/StringTokenizer.h>

#include <sstream>
#include <stdexcept>

namespace tavrin {
namespace http {
namespace {

constexpr int kOkStatus = 200;
constexpr const char* kPerformRequestDescription = "void tavrin::http::PocoHttpRequest::PerformRequest()";
constexpr const char* kContentEncodingHeader = "Content-Encoding";
constexpr const char* kUnknownException = "Unknown exception";

// Set while an attempt runs on this thread: a retry or a redirection started from inside it is queued
// behind it instead of running nested, so the stack never grows with the number of attempts.
thread_local int attemptsRunningOnThisThread = 0;

class AttemptScope {
public:
    AttemptScope() { ++attemptsRunningOnThisThread; }
    ~AttemptScope() { --attemptsRunningOnThisThread; }
    AttemptScope(const AttemptScope&) = delete;
    AttemptScope& operator=(const AttemptScope&) = delete;
};

const std::shared_ptr<logging::Logger>& RequestLogger() {
    static const auto logger = std::make_shared<logging::Logger>("PocoHttpRequest", boost::none, false);
    return logger;
}

std::string TranslateMethod(MethodType method) {
    switch (method) {
        case MethodType::GET:
            return Poco::Net::HTTPRequest::HTTP_GET;
        case MethodType::PUT:
            return Poco::Net::HTTPRequest::HTTP_PUT;
        case MethodType::POST:
            return Poco::Net::HTTPRequest::HTTP_POST;
        case MethodType::DELETE:
            return Poco::Net::HTTPRequest::HTTP_DELETE;
        case MethodType::HEAD:
            return Poco::Net::HTTPRequest::HTTP_HEAD;
        case MethodType::OPTIONS:
            return Poco::Net::HTTPRequest::HTTP_OPTIONS;
        case MethodType::TRACE:
            return Poco::Net::HTTPRequest::HTTP_TRACE;
        case MethodType::CONNECT:
            return Poco::Net::HTTPRequest::HTTP_CONNECT;
    }
    TAVRIN_FAIL("Cannot translate HTTP method type [" << method << "]");
}

const char* EncodingHeaderValue(EncodingType encoding) {
    switch (encoding) {
        case EncodingType::gzip:
            return "gzip";
        case EncodingType::deflate:
            return "deflate";
        case EncodingType::None:
            break;
    }
    return "Unknown";
}

// RFC 9110, section 8.4: the codings the response applied, in order. One coding of ours, or none.
bool TryGetResponseEncoding(const Poco::Net::HTTPResponse& response, EncodingType* encoding) {
    *encoding = EncodingType::None;
    if (!response.has(kContentEncodingHeader)) {
        return true;
    }
    const Poco::StringTokenizer codings(response.get(kContentEncodingHeader), ",",
                                        Poco::StringTokenizer::TOK_TRIM | Poco::StringTokenizer::TOK_IGNORE_EMPTY);
    for (const std::string& coding : codings) {
        if (Poco::icompare(coding, "identity") == 0) {
            continue;
        }
        if (*encoding != EncodingType::None) {
            return false;
        }
        if (Poco::icompare(coding, "gzip") == 0 || Poco::icompare(coding, "x-gzip") == 0) {
            *encoding = EncodingType::gzip;
        } else if (Poco::icompare(coding, "deflate") == 0) {
            *encoding = EncodingType::deflate;
        } else {
            return false;
        }
    }
    return true;
}

std::string ReadAll(std::istream& stream) {
    std::string text;
    char block[PocoHttpRequest::kCopyBlockSize];
    while (stream.read(block, sizeof(block)) || stream.gcount() > 0) {
        text.append(block, static_cast<size_t>(stream.gcount()));
    }
    if (stream.bad()) {
        throw std::runtime_error("Cannot read the response body");
    }
    return text;
}

}  // namespace

// The request's aborted flag lives here so that the session's abort can reach a request that is still
// being constructed, and never a destroyed one.
struct PocoHttpRequest::SessionAbortLink {
    std::atomic<bool> aborted{false};
    std::mutex mutex;
    PocoHttpRequest* request = nullptr;
};

struct PocoHttpRequest::Outcome {
    int status = 0;
    std::string message;
    HttpHeaders headers;
};

PocoHttpRequest::PocoHttpRequest(const std::string& uri, MethodType method, bool keepAlive,
                                 const boost::optional<std::string>& contentType, EncodingType encoding,
                                 const RequestCallbacks& callbacks,
                                 const std::shared_ptr<threading::IDispatcher>& dispatcher,
                                 const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                 const std::shared_ptr<const PocoSslContext>& sslContext,
                                 const std::shared_ptr<PocoHttpSession>& session,
                                 const std::shared_ptr<const DecoderFactory>& decoderFactory,
                                 const std::shared_ptr<const EncoderFactory>& encoderFactory, HeaderList&& headers)
    // The method is checked before anything else, the URI parse included.
    : uri_((TranslateMethod(method), uri)),
      uriText_(uri),
      method_(TranslateMethod(method)),
      methodType_(method),
      keepAlive_(keepAlive),
      contentType_(contentType),
      encoding_(encoding),
      callbacks_(callbacks),
      dispatcher_(dispatcher),
      timerFactory_(timerFactory),
      sslContext_(sslContext),
      session_(session),
      decoderFactory_(decoderFactory),
      encoderFactory_(encoderFactory),
      headers_(std::move(headers)),
      abortLink_(std::make_shared<SessionAbortLink>()) {
    TAVRIN_CHECK(!uri.empty(), "URI cannot be empty");
    TAVRIN_CHECK(callbacks_.readResponse || callbacks_.completed,
                 "At least one of completed callback and readResponse callback should not be null");
    TAVRIN_CHECK(dispatcher_ != nullptr, "Dispatcher cannot be null");
    TAVRIN_CHECK(timerFactory_ != nullptr, "TimerFactory cannot be null");
    TAVRIN_CHECK(session_ != nullptr, "Session cannot be null");
    TAVRIN_CHECK(sslContext_ != nullptr, "SSL context cannot be null");
    TAVRIN_CHECK(decoderFactory_ != nullptr && encoderFactory_ != nullptr, "Coding factories cannot be null");

    abortLink_->request = this;
    const std::shared_ptr<SessionAbortLink> link = abortLink_;
    abortContinuation_ = threading::internal::ContinuationsHelper<void>::MakeVoidContinuationUniqueFuture(
        session_->GetAbortedFuture(),
        [link](const threading::IFuture<void>&, const std::shared_ptr<threading::IPromise<void>>& promise) {
            std::shared_ptr<PocoHttpRequest> request;
            {
                std::lock_guard<std::mutex> lock(link->mutex);
                if (link->request != nullptr) {
                    request = link->request->weak_from_this().lock();
                }
            }
            if (request) {
                request->Abort();
            } else {
                // Still under construction (or already going): aborted, with nobody to tell.
                link->aborted = true;
            }
            promise->Resolve();
        });
}

PocoHttpRequest::~PocoHttpRequest() {
    {
        std::lock_guard<std::mutex> lock(abortLink_->mutex);
        abortLink_->request = nullptr;
    }
    abortContinuation_.reset();
    SetNewTimerAndEnsureOldTimerStopped(nullptr);
}

void PocoHttpRequest::Print(std::ostream* stream) const {
    *stream << "PocoHttpRequest[Uri=" << LogSafeUri::Mask(uriText_) << ", Method=" << method_
            << ", Aborted=" << (IsAborted() ? 1 : 0) << "]";
}

bool PocoHttpRequest::IsAborted() const {
    return abortLink_->aborted.load();
}

void PocoHttpRequest::Run() {
    const std::shared_ptr<PocoHttpRequest> self = shared_from_this();
    startGuard_.GuardedStart([this] {
        if (IsAborted()) {
            return;
        }
        if (session_->IsAborted()) {
            Abort();
        } else {
            PerformRequest();
        }
    });
}

void PocoHttpRequest::Abort() {
    if (abortLink_->aborted.exchange(true)) {
        return;
    }
    SetNewTimerAndEnsureOldTimerStopped(nullptr);
    if (callbacks_.aborted) {
        if (const std::shared_ptr<IRequest> self = weak_from_this().lock()) {
            callbacks_.aborted(self);
        }
    }
}

void PocoHttpRequest::PerformRequest() {
    SetNewTimerAndEnsureOldTimerStopped(nullptr);
    if (IsAborted()) {
        return;
    }
    const std::weak_ptr<PocoHttpRequest> weakSelf = weak_from_this();
    auto attempt = [weakSelf] {
        if (const auto self = weakSelf.lock()) {
            self->RunAttempt();
        }
    };
    if (attemptsRunningOnThisThread > 0) {
        dispatcher_->Post(std::move(attempt), kPerformRequestDescription);
    } else {
        dispatcher_->Dispatch(std::move(attempt), kPerformRequestDescription);
    }
}

void PocoHttpRequest::RunAttempt() {
    const AttemptScope scope;
    const std::shared_ptr<IRequest> self = shared_from_this();
    Outcome outcome;
    try {
        if (callbacks_.started) {
            callbacks_.started(self);
        }
        bool encoded = false;
        const std::string body = ProduceBody(self, &encoded);

        const std::string target = uri_.getPathAndQuery();
        Poco::Net::HTTPRequest request(method_, target.empty() ? "/" : target, Poco::Net::HTTPMessage::HTTP_1_1);
        // RFC 9110, section 8.6: no Content-Length on a request without content whose method expects none.
        if (!body.empty() || methodType_ == MethodType::POST || methodType_ == MethodType::PUT) {
            request.setContentLength64(static_cast<Poco::Int64>(body.size()));
        }
        if (contentType_) {
            request.setContentType(*contentType_);
        }
        request.setKeepAlive(keepAlive_);
        if (encoded) {
            request.set(kContentEncodingHeader, EncodingHeaderValue(encoding_));
        }
        for (const auto& header : headers_) {
            request.set(header.first, header.second);
        }

        session_->SendRequestAndReceiveResponse(
            [&body](std::ostream& stream) {
                for (size_t offset = 0; offset < body.size() && stream.good(); offset += kCopyBlockSize) {
                    stream.write(body.data() + offset,
                                 static_cast<std::streamsize>(std::min(kCopyBlockSize, body.size() - offset)));
                }
            },
            [this, &self, &outcome](const Poco::Net::HTTPResponse& response, std::istream& stream) {
                ReadResponse(self, response, stream, &outcome);
            },
            &request);
    } catch (const Poco::Exception& exception) {
        // The library's own text names only the kind of failure; its display text says what failed.
        outcome.status = kExceptionStatus;
        outcome.message = exception.displayText();
    } catch (const std::exception& exception) {
        outcome.status = kExceptionStatus;
        outcome.message = exception.what();
    } catch (...) {
        outcome.status = kUnknownExceptionStatus;
        outcome.message = kUnknownException;
    }
    // A session abort wakes the exchange before its continuation marks this request aborted: the
    // failure it caused is not an outcome, the abort (reported by the continuation) is.
    if (IsAborted() || session_->IsAborted()) {
        return;
    }
    try {
        EvaluateResponseStatus(outcome.status, outcome.headers, outcome.message);
    } catch (const std::exception& exception) {
        // A callback's exception must not end the dispatcher's thread.
        TAVRIN_LOG(RequestLogger(), Error) << "Callback of [" << *this << "] threw [" << exception.what() << "]";
    } catch (...) {
        TAVRIN_LOG(RequestLogger(), Error) << "Callback of [" << *this << "] threw [" << kUnknownException << "]";
    }
}

std::string PocoHttpRequest::ProduceBody(const std::shared_ptr<IRequest>& self, bool* encoded) const {
    *encoded = false;
    if (!callbacks_.writeBody) {
        return std::string();
    }
    std::ostringstream plain;
    callbacks_.writeBody(self, plain);
    // A body that could not be written whole must not go out as if it were.
    if (plain.fail()) {
        throw std::runtime_error("Cannot produce the request body");
    }
    std::string body = plain.str();
    if (body.empty() || encoding_ == EncodingType::None) {
        return body;
    }
    std::ostringstream compressed;
    {
        auto strategy = encoderFactory_->CreateEncodingStrategy(encoding_, compressed);
        strategy->GetOutputStream().write(body.data(), static_cast<std::streamsize>(body.size()));
    }
    if (compressed.fail()) {
        throw std::runtime_error("Cannot compress the request body");
    }
    *encoded = true;
    return compressed.str();
}

void PocoHttpRequest::ReadResponse(const std::shared_ptr<IRequest>& self, const Poco::Net::HTTPResponse& response,
                                   std::istream& body, Outcome* outcome) const {
    outcome->status = static_cast<int>(response.getStatus());
    if (IsAborted()) {
        return;
    }
    for (const auto& header : response) {
        outcome->headers.emplace(header.first, header.second);
    }
    EncodingType encoding = EncodingType::None;
    const bool knownEncoding = TryGetResponseEncoding(response, &encoding);
    if (outcome->status != kOkStatus) {
        const std::string text =
            knownEncoding ? ReadAll(decoderFactory_->CreateDecodingStrategy(encoding, body)->GetInputStream())
                          : std::string();
        outcome->message = text.empty() ? response.getReason() : text;
        return;
    }
    if (!knownEncoding) {
        throw std::runtime_error("Unsupported response Content-Encoding [" + response.get(kContentEncodingHeader) +
                                 "]");
    }
    if (callbacks_.readResponse) {
        const auto decoding = decoderFactory_->CreateDecodingStrategy(encoding, body);
        // The declared length counts the encoded bytes; the reader sees decoded ones.
        boost::optional<uint64_t> contentLength;
        if (response.hasContentLength() && encoding == EncodingType::None) {
            contentLength = static_cast<uint64_t>(response.getContentLength64());
        }
        callbacks_.readResponse(self, decoding->GetInputStream(), outcome->status, contentLength, outcome->headers,
                                uriText_);
    }
    outcome->message = response.getReason();
}

void PocoHttpRequest::EvaluateResponseStatus(int status, const HttpHeaders& headers, const std::string& message) {
    const std::shared_ptr<IRequest> self = shared_from_this();
    if (status == kOkStatus) {
        if (callbacks_.completed) {
            callbacks_.completed(self);
        }
        return;
    }
    std::chrono::microseconds retryDelay{0};
    if (!callbacks_.failed || !callbacks_.failed(self, status, headers, message, &retryDelay) || IsAborted()) {
        return;
    }
    if (retryDelay.count() <= 0) {
        PerformRequest();
        return;
    }
    const std::shared_ptr<environment::ITimer> timer = timerFactory_->CreateTimer(retryDelay, "");
    if (!timer) {
        TAVRIN_LOG(RequestLogger(), Error)
            << "No timer for the retry of [" << *this << "] in [" << retryDelay.count() << "us]; the request ends";
        return;
    }
    const std::weak_ptr<PocoHttpRequest> weakSelf = weak_from_this();
    timer->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
        if (const auto request = weakSelf.lock()) {
            request->PerformRequest();
        }
    });
    SetNewTimerAndEnsureOldTimerStopped(timer);
    timer->Start();
    if (IsAborted()) {
        // Aborted while the timer was being set up: Abort may have cleared the slot before it was filled.
        SetNewTimerAndEnsureOldTimerStopped(nullptr);
    }
}

void PocoHttpRequest::SetNewTimerAndEnsureOldTimerStopped(const std::shared_ptr<environment::ITimer>& timer) {
    std::shared_ptr<environment::ITimer> old;
    {
        std::lock_guard<std::mutex> lock(retryTimerMutex_);
        old = std::move(retryTimer_);
        retryTimer_ = timer;
    }
    if (old && old != timer) {
        old->Stop();
    }
}

}  // namespace http
}  // namespace tavrin
