#pragma once

#include "Api/Kovra/KovraEndpointGetter.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Turns one GET into a ready observable, hedged with a second identical request after a delay when
// one is given: whichever request produces an event first is passed on, and the other is cancelled.
// Immutable; usable from any thread.
class KovraEndpointGetterFactory {
public:
    KovraEndpointGetterFactory(std::shared_ptr<const environment::ITimeProvider> timeProvider,
                               std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                               std::shared_ptr<const observable::ObservableFactory> observableFactory,
                               std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory,
                               std::shared_ptr<const KovraEndpointGetter::RequestBuilderFactory> requestBuilderFactory,
                               std::shared_ptr<const buildinfo::BuildInfo> buildInfo,
                               std::shared_ptr<logging::Logger> logger);

    // Nothing runs until the caller subscribes. A delay needs the observable utilities' timer factory.
    std::shared_ptr<KovraEndpointGetter::ResultObservable> GetEndpoint(
        const std::string& uri, uint64_t maxAttempts, bool reportFailure,
        const std::optional<std::chrono::microseconds>& parallelRequestDelay,
        const std::shared_ptr<threading::IDispatcher>& dispatcher,
        const std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier>& telemetryEventNotifier) const;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory_;
    const std::shared_ptr<const KovraEndpointGetter::RequestBuilderFactory> requestBuilderFactory_;
    const std::shared_ptr<const buildinfo::BuildInfo> buildInfo_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
