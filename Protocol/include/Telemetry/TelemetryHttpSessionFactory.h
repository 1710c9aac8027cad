/*
 * Holds the settings and shared services from which upload sessions for one URI are made. The URI,
 * resend limit, dispatcher, request builder factory and encoding match what a TelemetryHttpSession
 * takes, while the session builder factory and the time-out concern the connection session made
 * anew for each one. The settings are fixed at construction and creation is const, so one factory
 * can be asked for sessions repeatedly.
 */
#pragma once

#include "Protocol/Telemetry/ITelemetryHttpSessionFactory.h"

#include "Common/Generic/IFactory.h"
#include "Common/Http/EncodingType.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace tavrin {
namespace http {
class HttpRequestBuilder;
class HttpSessionBuilderFactory;
}  // namespace http
namespace threading {
class FutureFactory;
class IDispatcher;
}  // namespace threading
namespace protocol {
namespace telemetry {

// Makes the sessions of one upload URI, each with a new connection session bounded by the time-out.
class TelemetryHttpSessionFactory final : public ITelemetryHttpSessionFactory {
public:
    using RequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;

    // The time-out comes in whole seconds and is kept in microseconds, so 5 becomes 5000000
    // without loss.
    TelemetryHttpSessionFactory(std::string uri, std::chrono::seconds timeout, size_t maxResendAttempts,
                                std::shared_ptr<threading::IDispatcher> dispatcher,
                                std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory,
                                std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory,
                                std::shared_ptr<threading::FutureFactory> futureFactory);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<ITelemetryHttpSession> CreateTelemetryHttpSession() const override;

    const std::string& GetUri() const { return uri_; }
    std::chrono::microseconds GetTimeout() const { return timeout_; }
    // Counts resends, not requests: 2 allows up to three requests, the first one included.
    size_t GetMaxResendAttempts() const { return maxResendAttempts_; }
    http::EncodingType GetEncodingType() const { return encoding_; }
    const std::shared_ptr<threading::IDispatcher>& GetDispatcher() const { return dispatcher_; }

private:
    const std::string uri_;
    const std::chrono::microseconds timeout_;
    const size_t maxResendAttempts_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory_;
    const std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    // Not a constructor parameter, so a caller cannot choose another encoding.
    const http::EncodingType encoding_ = http::EncodingType::None;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
