#include "Common/Http/HttpRequestBuilder.h"

#include "Http/PocoHttpRequest.h"
#include "Http/RedirectableHttpRequest.h"

#include <Poco/String.h>

namespace tavrin {
namespace http {
namespace {

// Headers that carry no credentials and may follow a redirection to another origin.
constexpr const char* kHeadersForAnyOrigin[] = {
    "Accept", "Accept-Encoding", "Accept-Language", "User-Agent",    "Cache-Control",     "Pragma",
    "Range",  "If-Range",        "If-Match",        "If-None-Match", "If-Modified-Since", "If-Unmodified-Since",
};

HeaderList KeepHeadersForAnyOrigin(const HeaderList& headers) {
    HeaderList kept;
    for (const auto& header : headers) {
        for (const char* name : kHeadersForAnyOrigin) {
            if (Poco::icompare(header.first, name) == 0) {
                kept.push_back(header);
                break;
            }
        }
    }
    return kept;
}

std::shared_ptr<ISession> BuildSession(const HttpSessionBuilderFactory& factory, const std::string& uri,
                                       std::chrono::microseconds timeout) {
    auto builder = factory.CreateHttpSessionBuilder();
    builder->WithUri(uri).WithTimeout(timeout);
    return builder->BuildHttpSession();
}

}  // namespace

HttpRequestBuilder::HttpRequestBuilder(const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                       const std::shared_ptr<const HttpSessionBuilderFactory>& sessionBuilderFactory,
                                       const std::shared_ptr<const ISslContext>& sslContext,
                                       const std::shared_ptr<const DecoderFactory>& decoderFactory,
                                       const std::shared_ptr<const EncoderFactory>& encoderFactory)
    : timerFactory_(timerFactory),
      sessionBuilderFactory_(sessionBuilderFactory),
      sslContext_(sslContext),
      decoderFactory_(decoderFactory),
      encoderFactory_(encoderFactory) {}

HttpRequestBuilder& HttpRequestBuilder::WithUri(const std::string& uri) {
    uri_ = uri;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithMethod(MethodType method) {
    method_ = method;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithKeepAlive(bool keepAlive) {
    keepAlive_ = keepAlive;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithContentType(const std::string& contentType) {
    contentType_ = contentType;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithEncoding(EncodingType encoding) {
    encoding_ = encoding;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithTimeout(std::chrono::microseconds timeout) {
    timeout_ = timeout;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithDispatcher(const std::shared_ptr<threading::IDispatcher>& dispatcher) {
    dispatcher_ = dispatcher;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithSession(const std::shared_ptr<ISession>& session) {
    session_ = session;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithSessionProvider(const SessionProvider& sessionProvider) {
    sessionProvider_ = sessionProvider;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithMaxRedirections(uint64_t maxRedirections) {
    maxRedirections_ = maxRedirections;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithStartedCallback(const RequestCallback& callback) {
    callbacks_.started = callback;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithCompletedCallback(const RequestCallback& callback) {
    callbacks_.completed = callback;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithAbortedCallback(const RequestCallback& callback) {
    callbacks_.aborted = callback;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithWriteBodyCallback(const WriteBodyCallback& callback) {
    callbacks_.writeBody = callback;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithReadResponseCallback(const ReadResponseCallback& callback) {
    callbacks_.readResponse = callback;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithReadResponseCallback(const SimpleReadResponseCallback& callback) {
    if (!callback) {
        callbacks_.readResponse = nullptr;
        return *this;
    }
    callbacks_.readResponse = [callback](const std::shared_ptr<IRequest>& request, std::istream& body, int,
                                         const boost::optional<uint64_t>&, const HttpHeaders&,
                                         const std::string&) { callback(request, body); };
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithFailedCallback(const FailedCallback& callback) {
    callbacks_.failed = callback;
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::WithFailedCallback(const SimpleFailedCallback& callback) {
    if (!callback) {
        callbacks_.failed = nullptr;
        return *this;
    }
    callbacks_.failed = [callback](const std::shared_ptr<IRequest>& request, int status, const HttpHeaders&,
                                   const std::string& message, std::chrono::microseconds* retryDelay) {
        return callback(request, status, message, retryDelay);
    };
    return *this;
}

HttpRequestBuilder& HttpRequestBuilder::AddHeader(const std::string& name, const std::string& value) {
    headers_.emplace_back(name, value);
    return *this;
}

std::shared_ptr<IRequest> HttpRequestBuilder::BuildRequest() {
    const std::shared_ptr<ISession> session =
        session_ ? *session_ : BuildSession(*sessionBuilderFactory_, uri_, timeout_);
    SessionProvider sessionProvider = sessionProvider_;
    if (!sessionProvider) {
        const auto factory = sessionBuilderFactory_;
        const auto timeout = timeout_;
        sessionProvider = [factory, timeout](const std::string& uri) { return BuildSession(*factory, uri, timeout); };
    }
    const auto sslContext = std::dynamic_pointer_cast<const PocoSslContext>(sslContext_);

    if (maxRedirections_ == 0) {
        return std::make_shared<PocoHttpRequest>(
            uri_, method_, keepAlive_, contentType_, encoding_, callbacks_, dispatcher_, timerFactory_, sslContext,
            std::dynamic_pointer_cast<PocoHttpSession>(session), decoderFactory_, encoderFactory_, std::move(headers_));
    }

    // Copies taken now: later changes to the builder do not reach the request.
    RedirectableHttpRequest::RequestGenerator generator =
        [method = method_, keepAlive = keepAlive_, contentType = contentType_, encoding = encoding_,
         dispatcher = dispatcher_, timerFactory = timerFactory_, sslContext, decoderFactory = decoderFactory_,
         encoderFactory = encoderFactory_,
         headers = headers_](const HttpRequestTarget& target, const std::shared_ptr<ISession>& hopSession,
                             const RequestCallbacks& hopCallbacks) -> std::shared_ptr<IRequest> {
        HeaderList hopHeaders = target.sendsCallerHeaders ? headers : KeepHeadersForAnyOrigin(headers);
        // A request turned into a GET by a redirection has no body to describe.
        const boost::optional<std::string> hopContentType = target.method == method ? contentType : boost::none;
        return std::make_shared<PocoHttpRequest>(target.uri, target.method, keepAlive, hopContentType, encoding,
                                                 hopCallbacks, dispatcher, timerFactory, sslContext,
                                                 std::dynamic_pointer_cast<PocoHttpSession>(hopSession), decoderFactory,
                                                 encoderFactory, std::move(hopHeaders));
    };
    return std::make_shared<RedirectableHttpRequest>(uri_, method_, session, sessionProvider, std::move(generator),
                                                     callbacks_, maxRedirections_);
}

}  // namespace http
}  // namespace tavrin
