#pragma once

#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/EncodingType.h"
#include "Common/Http/IRequest.h"
#include "Common/Http/MethodType.h"
#include "Common/Http/RequestCallbacks.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/SafeStartStop.h"
#include "Http/PocoHttpSession.h"
#include "Http/PocoSslContext.h"

#include <Poco/URI.h>
#include <boost/optional.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace http {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// An HTTP request run as attempts on its dispatcher: each attempt produces the body, exchanges it through
// the session (blocking the dispatcher's thread for the exchange) and calls back. Only status 200
// succeeds; the failed callback decides on retries, which wait on a timer or are queued behind other
// work, never nested in the attempt that failed. Bodies are compressed only when there is a body;
// responses are decoded as their Content-Encoding says.
class PocoHttpRequest final : public IRequest, public std::enable_shared_from_this<PocoHttpRequest> {
public:
    static constexpr size_t kCopyBlockSize = 8192;
    static constexpr int kExceptionStatus = -1;
    static constexpr int kUnknownExceptionStatus = -2;

    PocoHttpRequest(const std::string& uri, MethodType method, bool keepAlive,
                    const boost::optional<std::string>& contentType, EncodingType encoding,
                    const RequestCallbacks& callbacks, const std::shared_ptr<threading::IDispatcher>& dispatcher,
                    const std::shared_ptr<network::ITimerFactory>& timerFactory,
                    const std::shared_ptr<const PocoSslContext>& sslContext,
                    const std::shared_ptr<PocoHttpSession>& session,
                    const std::shared_ptr<const DecoderFactory>& decoderFactory,
                    const std::shared_ptr<const EncoderFactory>& encoderFactory, HeaderList&& headers);
    ~PocoHttpRequest() override;

    void Print(std::ostream* stream) const override;
    void Abort() override;
    void Run() override;

private:
    struct SessionAbortLink;
    struct Outcome;

    void PerformRequest();
    void RunAttempt();
    // The body as it goes on the wire, and whether it is compressed.
    std::string ProduceBody(const std::shared_ptr<IRequest>& self, bool* encoded) const;
    void ReadResponse(const std::shared_ptr<IRequest>& self, const Poco::Net::HTTPResponse& response,
                      std::istream& body, Outcome* outcome) const;
    void EvaluateResponseStatus(int status, const HttpHeaders& headers, const std::string& message);
    void SetNewTimerAndEnsureOldTimerStopped(const std::shared_ptr<environment::ITimer>& timer);
    bool IsAborted() const;

    const Poco::URI uri_;
    const std::string uriText_;
    const std::string method_;
    const MethodType methodType_;
    const bool keepAlive_;
    const boost::optional<std::string> contentType_;
    const EncodingType encoding_;
    const RequestCallbacks callbacks_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const PocoSslContext> sslContext_;
    const std::shared_ptr<PocoHttpSession> session_;
    const std::shared_ptr<const DecoderFactory> decoderFactory_;
    const std::shared_ptr<const EncoderFactory> encoderFactory_;
    const HeaderList headers_;

    // Shared with the continuation on the session's aborted future; holds the aborted flag.
    const std::shared_ptr<SessionAbortLink> abortLink_;
    std::unique_ptr<threading::IUniqueFuture<void>> abortContinuation_;
    std::mutex retryTimerMutex_;
    std::shared_ptr<environment::ITimer> retryTimer_;
    threading::SafeStartStop startGuard_;
};

}  // namespace http
}  // namespace tavrin
