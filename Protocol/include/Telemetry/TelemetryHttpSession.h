#pragma once

#include "Protocol/Telemetry/ITelemetryHttpSession.h"

#include "Common/Generic/IFactory.h"
#include "Common/Http/EncodingType.h"
#include "Common/Threading/ThreadAsserter.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace http {
class HttpRequestBuilder;
class IRequest;
class ISession;
}  // namespace http
namespace threading {
class IDispatcher;
}  // namespace threading
namespace protocol {
namespace telemetry {

// POSTs one body as "application/protobuf" and waits for the answer on the calling thread (its dispatcher
// runs every attempt there). A 5xx answer is resent after a 3 s pause, at most maxResendAttempts times;
// any other failure ends the send at once. Only status 200 succeeds.
class TelemetryHttpSession final : public ITelemetryHttpSession {
public:
    using RequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;

    static constexpr const char* kContentType = "application/protobuf";
    static constexpr std::chrono::seconds kResendPause{3};

    TelemetryHttpSession(std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory,
                         std::shared_ptr<threading::IDispatcher> dispatcher, std::string uri, size_t maxResendAttempts,
                         std::shared_ptr<http::ISession> httpSession, http::EncodingType encoding);

    void Print(std::ostream* stream) const override;
    bool TrySend(const std::string& body, std::string* response) override;
    void Abort() override;

private:
    bool IsAborted() const;
    // Resend rule of the failed callback: true to send again.
    bool OnFailed(int status, const std::string& reason, size_t* resends, std::string* response);

    const std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::string uri_;
    const size_t maxResendAttempts_;
    const std::shared_ptr<http::ISession> httpSession_;
    threading::ThreadAsserter threadAsserter_;
    const http::EncodingType encoding_;
    mutable std::mutex abortMutex_;
    std::condition_variable abortCondition_;
    bool aborted_ = false;
    std::mutex requestMutex_;
    std::shared_ptr<http::IRequest> currentRequest_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
