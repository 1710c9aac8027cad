#pragma once

#include "Protocol/Telemetry/ITelemetryHttpSessionFactory.h"

#include "Common/Generic/IFactory.h"
#include "Common/Http/EncodingType.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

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

// Uploads to one URL, each request bounded by the time-out and resent at most the given number of times.
class TelemetryHttpSessionFactory final : public ITelemetryHttpSessionFactory {
public:
    using RequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;

    TelemetryHttpSessionFactory(std::string url, std::chrono::seconds timeout, uint32_t maximumResendAttempts,
                                std::shared_ptr<threading::IDispatcher> dispatcher,
                                std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory,
                                std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory,
                                std::shared_ptr<threading::FutureFactory> futureFactory)
        : url_(std::move(url)),
          timeout_(timeout),
          maximumResendAttempts_(maximumResendAttempts),
          dispatcher_(std::move(dispatcher)),
          requestBuilderFactory_(std::move(requestBuilderFactory)),
          sessionBuilderFactory_(std::move(sessionBuilderFactory)),
          futureFactory_(std::move(futureFactory)) {}

    const std::string& GetUrl() const override { return url_; }
    std::chrono::microseconds GetTimeout() const { return timeout_; }
    uint32_t GetMaximumResendAttempts() const { return maximumResendAttempts_; }
    http::EncodingType GetEncodingType() const { return encodingType_; }
    const std::shared_ptr<threading::IDispatcher>& GetDispatcher() const { return dispatcher_; }

private:
    const std::string url_;
    const std::chrono::microseconds timeout_;
    const uint32_t maximumResendAttempts_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory_;
    const std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory_;
    const std::shared_ptr<threading::FutureFactory> futureFactory_;
    const http::EncodingType encodingType_ = http::EncodingType::None;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
