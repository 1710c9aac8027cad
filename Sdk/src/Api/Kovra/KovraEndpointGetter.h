#pragma once

#include "Api/Kovra/KovraEndpointGetResult.h"
#include "Common/Generic/IFactory.h"
#include "Common/Observable/IObservable.h"
#include "Common/Observable/ISubscriber.h"
#include "Sdk/Common/RequestStatus.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace buildinfo {
class BuildInfo;
}  // namespace buildinfo
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace http {
class HttpRequestBuilder;
class HttpSessionBuilderFactory;
}  // namespace http
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace telemetry {
class ITelemetryEventNotifier;
}  // namespace telemetry
}  // namespace protocol
namespace threading {
class IDispatcher;
}  // namespace threading

namespace sdk {
namespace api {
namespace kovra {

// One HTTP GET of one URI, with the SDK version and the time added to its query, as a cold observable:
// one value and completion on status 200; statuses 500 to 599 are retried at once, 503 after n² seconds,
// up to maxAttempts attempts; a final failure is an error only when reportFailure is set. Disposing the
// subscription aborts the request.
class KovraEndpointGetter : public std::enable_shared_from_this<KovraEndpointGetter> {
public:
    using ResultObservable = observable::IObservable<KovraEndpointGetResult, tavrin::common::RequestStatus>;
    using RequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;

    static constexpr std::chrono::microseconds kRequestTimeout{15000000};
    static constexpr size_t kCopyBufferSize = 8192;

    KovraEndpointGetter(std::string uri, uint64_t maxAttempts, bool reportFailure,
                        std::shared_ptr<threading::IDispatcher> dispatcher,
                        std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier,
                        std::shared_ptr<const environment::ITimeProvider> timeProvider,
                        std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                        std::shared_ptr<const observable::ObservableFactory> observableFactory,
                        std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory,
                        std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory,
                        std::shared_ptr<const buildinfo::BuildInfo> buildInfo, std::shared_ptr<logging::Logger> logger);

    // Each observable serves one subscription; a second one is refused.
    std::shared_ptr<ResultObservable> Get() const;

    // The request status of an HTTP status (a negative one: no answer).
    static tavrin::common::RequestStatus MapStatus(int status);

private:
    struct Subscription;
    using ResultSubscriber = observable::ISubscriber<KovraEndpointGetResult, tavrin::common::RequestStatus>;

    std::unique_ptr<disposable::IDisposable> Subscribe(const std::shared_ptr<ResultSubscriber>& subscriber) const;

    const std::string uri_;
    const uint64_t maxAttempts_;
    const bool reportFailure_;
    const std::shared_ptr<threading::IDispatcher> dispatcher_;
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory_;
    const std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory_;
    const std::shared_ptr<const buildinfo::BuildInfo> buildInfo_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
