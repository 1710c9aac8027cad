#pragma once

#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/EncodingType.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Http/IRequest.h"
#include "Common/Http/ISession.h"
#include "Common/Http/ISslContext.h"
#include "Common/Http/MethodType.h"
#include "Common/Http/RequestCallbacks.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcher.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace http {

// Describes one HTTP request and builds it. A plain value used by one thread for one request: take a fresh
// builder per request, set what the request needs, call BuildRequest, then Run the request. Everything
// about the outcome arrives through the callbacks. Redirections are followed (up to 10 by default).
class HttpRequestBuilder {
public:
    using SimpleReadResponseCallback = std::function<void(const std::shared_ptr<IRequest>&, std::istream& body)>;
    using SimpleFailedCallback = std::function<bool(const std::shared_ptr<IRequest>&, int status,
                                                    const std::string& message, std::chrono::microseconds* retryDelay)>;
    using SessionProvider = std::function<std::shared_ptr<ISession>(const std::string& uri)>;

    static constexpr std::chrono::microseconds kDefaultTimeout{5000000};
    static constexpr uint64_t kDefaultMaxRedirections = 10;

    HttpRequestBuilder(const std::shared_ptr<network::ITimerFactory>& timerFactory,
                       const std::shared_ptr<const HttpSessionBuilderFactory>& sessionBuilderFactory,
                       const std::shared_ptr<const ISslContext>& sslContext,
                       const std::shared_ptr<const DecoderFactory>& decoderFactory,
                       const std::shared_ptr<const EncoderFactory>& encoderFactory);

    HttpRequestBuilder& WithUri(const std::string& uri);
    HttpRequestBuilder& WithMethod(MethodType method);
    HttpRequestBuilder& WithKeepAlive(bool keepAlive);
    HttpRequestBuilder& WithContentType(const std::string& contentType);
    // Compresses a non-empty request body; responses are decoded as they say, whatever this is.
    HttpRequestBuilder& WithEncoding(EncodingType encoding);
    // The time-out of the sessions the builder makes (connection, send and receive).
    HttpRequestBuilder& WithTimeout(std::chrono::microseconds timeout);
    // The dispatcher whose thread runs the attempts and the callbacks (all but aborted).
    HttpRequestBuilder& WithDispatcher(const std::shared_ptr<threading::IDispatcher>& dispatcher);
    HttpRequestBuilder& WithSession(const std::shared_ptr<ISession>& session);
    // Gives the session for a redirection's new origin; by default a new session per origin.
    HttpRequestBuilder& WithSessionProvider(const SessionProvider& sessionProvider);
    // 0 turns redirection handling off.
    HttpRequestBuilder& WithMaxRedirections(uint64_t maxRedirections);

    HttpRequestBuilder& WithStartedCallback(const RequestCallback& callback);
    HttpRequestBuilder& WithCompletedCallback(const RequestCallback& callback);
    HttpRequestBuilder& WithAbortedCallback(const RequestCallback& callback);
    HttpRequestBuilder& WithWriteBodyCallback(const WriteBodyCallback& callback);
    HttpRequestBuilder& WithReadResponseCallback(const ReadResponseCallback& callback);
    HttpRequestBuilder& WithReadResponseCallback(const SimpleReadResponseCallback& callback);
    HttpRequestBuilder& WithFailedCallback(const FailedCallback& callback);
    HttpRequestBuilder& WithFailedCallback(const SimpleFailedCallback& callback);

    // Appends a header; headers are applied in order, a later one replacing an earlier one of the same name.
    // Headers stay with the request's first origin: a redirection elsewhere carries only content negotiation.
    HttpRequestBuilder& AddHeader(const std::string& name, const std::string& value);

    // Creates the request without running it. Without redirection the header list is handed over.
    std::shared_ptr<IRequest> BuildRequest();

private:
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const HttpSessionBuilderFactory> sessionBuilderFactory_;
    const std::shared_ptr<const ISslContext> sslContext_;
    const std::shared_ptr<const DecoderFactory> decoderFactory_;
    const std::shared_ptr<const EncoderFactory> encoderFactory_;
    std::shared_ptr<threading::IDispatcher> dispatcher_;
    RequestCallbacks callbacks_;
    std::chrono::microseconds timeout_ = kDefaultTimeout;
    std::string uri_;
    MethodType method_ = MethodType::GET;
    boost::optional<std::string> contentType_;
    bool keepAlive_ = false;
    boost::optional<std::shared_ptr<ISession>> session_;
    SessionProvider sessionProvider_;
    EncodingType encoding_ = EncodingType::None;
    std::vector<std::pair<std::string, std::string>> headers_;
    uint64_t maxRedirections_ = kDefaultMaxRedirections;
};

}  // namespace http
}  // namespace tavrin
