#include "Api/Kovra/KovraEndpointGetterFactory.h"

#include "Common/Observable/AmbObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"

#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

KovraEndpointGetterFactory::KovraEndpointGetterFactory(
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const observable::ObservableFactory> observableFactory,
    std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory,
    std::shared_ptr<const KovraEndpointGetter::RequestBuilderFactory> requestBuilderFactory,
    std::shared_ptr<const buildinfo::BuildInfo> buildInfo, std::shared_ptr<logging::Logger> logger)
    : timeProvider_(std::move(timeProvider)),
      disposableFactory_(std::move(disposableFactory)),
      observableFactory_(std::move(observableFactory)),
      sessionBuilderFactory_(std::move(sessionBuilderFactory)),
      requestBuilderFactory_(std::move(requestBuilderFactory)),
      buildInfo_(std::move(buildInfo)),
      logger_(std::move(logger)) {}

std::shared_ptr<KovraEndpointGetter::ResultObservable> KovraEndpointGetterFactory::GetEndpoint(
    const std::string& uri, uint64_t maxAttempts, bool reportFailure,
    const std::optional<std::chrono::microseconds>& parallelRequestDelay,
    const std::shared_ptr<threading::IDispatcher>& dispatcher,
    const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier) const {
    const auto getter = std::make_shared<const KovraEndpointGetter>(
        uri, maxAttempts, reportFailure, dispatcher, telemetryEventNotifier, timeProvider_, disposableFactory_,
        observableFactory_, sessionBuilderFactory_, requestBuilderFactory_, buildInfo_, logger_);
    std::vector<std::shared_ptr<KovraEndpointGetter::ResultObservable>> sources{getter->Get()};
    if (parallelRequestDelay) {
        sources.push_back(getter->Get()->DelaySubscription(*parallelRequestDelay));
    }
    const auto& utilities = sources.front()->GetUtilities();
    return std::make_shared<observable::AmbObservable<KovraEndpointGetResult, tavrin::common::RequestStatus>>(
        sources, true, utilities, utilities->GetDisposableFactory());
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
