/*
 * Creates telemetry HTTP sessions that share one configuration, each on top of a newly built HTTP
 * session.
 */
#include "Protocol/Telemetry/TelemetryHttpSessionFactory.h"

#include "Protocol/Telemetry/TelemetryHttpSession.h"

#include "Common/Http/HttpSessionBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Threading/IDispatcher.h"

#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace telemetry {

TelemetryHttpSessionFactory::TelemetryHttpSessionFactory(
    std::string uri, std::chrono::seconds timeout, size_t maxResendAttempts,
    std::shared_ptr<threading::IDispatcher> dispatcher,
    std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory,
    std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory,
    std::shared_ptr<threading::FutureFactory> futureFactory)
    : uri_(std::move(uri)),
      timeout_(timeout),
      maxResendAttempts_(maxResendAttempts),
      dispatcher_(std::move(dispatcher)),
      requestBuilderFactory_(std::move(requestBuilderFactory)),
      sessionBuilderFactory_(std::move(sessionBuilderFactory)),
      futureFactory_(std::move(futureFactory)) {}

// Dereferences the dispatcher, so printing needs a non-null one.
void TelemetryHttpSessionFactory::Print(std::ostream* stream) const {
    *stream << "TelemetryHttpSessionFactory[uri=" << uri_ << ", timeout=" << timeout_.count() << "us"
            << ", maxResendAttempts=" << maxResendAttempts_ << ", dispatcher=" << *dispatcher_ << "]";
}

std::shared_ptr<ITelemetryHttpSession> TelemetryHttpSessionFactory::CreateTelemetryHttpSession() const {
    const std::shared_ptr<http::HttpSessionBuilder> builder = sessionBuilderFactory_->CreateHttpSessionBuilder();
    // The timeout is applied here and is not passed to the telemetry session. The URI is needed
    // twice: by the HTTP session and by each request sent through it.
    builder->WithUri(uri_).WithTimeout(timeout_);
    // An aborted telemetry session refuses further sends, so sending again takes another one from
    // here. The request builder factory and the dispatcher are shared between the sessions.
    return std::make_shared<TelemetryHttpSession>(requestBuilderFactory_, dispatcher_, uri_, maxResendAttempts_,
                                                  builder->BuildHttpSession(), encoding_);
}

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
