#include "Api/Kovra/KovraEndpointGetter.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/TavrinException.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"

#include <Poco/URI.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <array>
#include <mutex>
#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

namespace {

using tavrin::common::RequestStatus;
using Pending = system::AtomicOptional<std::pair<std::shared_ptr<http::ISession>, std::shared_ptr<http::IRequest>>>;

std::string Printed(const std::shared_ptr<http::IRequest>& request) {
    std::ostringstream stream;
    if (request) {
        request->Print(&stream);
    }
    return stream.str();
}

int64_t Microseconds(const environment::ITimeProvider& timeProvider) {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               timeProvider.GetSteadyClockTimePoint().time_since_epoch())
        .count();
}

// Drops the references to the session and the request without aborting them.
void ReleaseSessionAndRequest(const std::weak_ptr<Pending>& pending) {
    if (const auto held = pending.lock()) {
        held->Store(boost::none);
    }
}

std::string ReadAll(std::istream& body) {
    std::string text;
    std::array<char, KovraEndpointGetter::kCopyBufferSize> buffer{};
    while (body) {
        body.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        text.append(buffer.data(), static_cast<size_t>(body.gcount()));
    }
    return text;
}

}  // namespace

// What the callbacks of one subscription share; they run one at a time for one request.
struct KovraEndpointGetter::Subscription {
    uint64_t attempts = 0;
    int64_t started = 0;
    int64_t written = 0;
};

KovraEndpointGetter::KovraEndpointGetter(
    std::string uri, uint64_t maxAttempts, bool reportFailure, std::shared_ptr<threading::IDispatcher> dispatcher,
    std::shared_ptr<tavrin::protocol::telemetry::ITelemetryEventNotifier> telemetryEventNotifier,
    std::shared_ptr<const environment::ITimeProvider> timeProvider,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const observable::ObservableFactory> observableFactory,
    std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory,
    std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory,
    std::shared_ptr<const buildinfo::BuildInfo> buildInfo, std::shared_ptr<logging::Logger> logger)
    : uri_(std::move(uri)),
      maxAttempts_(maxAttempts),
      reportFailure_(reportFailure),
      dispatcher_(std::move(dispatcher)),
      telemetryEventNotifier_(std::move(telemetryEventNotifier)),
      timeProvider_(std::move(timeProvider)),
      disposableFactory_(std::move(disposableFactory)),
      observableFactory_(std::move(observableFactory)),
      sessionBuilderFactory_(std::move(sessionBuilderFactory)),
      requestBuilderFactory_(std::move(requestBuilderFactory)),
      buildInfo_(std::move(buildInfo)),
      logger_(std::move(logger)) {}

RequestStatus KovraEndpointGetter::MapStatus(int status) {
    switch (status) {
        case 200:
        case 400:
        case 401:
        case 409:
        case 410:
        case 429:
        case 503:
            return static_cast<RequestStatus>(status);
        case 404:
            return RequestStatus::kGone;
        case 405:
            return RequestStatus::kBadRequest;
        default:
            return RequestStatus::kFailed;
    }
}

std::shared_ptr<KovraEndpointGetter::ResultObservable> KovraEndpointGetter::Get() const {
    // Held until the first subscription has started its request; the callbacks never need the getter.
    auto self = std::make_shared<std::shared_ptr<const KovraEndpointGetter>>(shared_from_this());
    auto selfMutex = std::make_shared<std::mutex>();
    return observableFactory_->CreateObservable<KovraEndpointGetResult, RequestStatus>(
        [self,
         selfMutex](const std::shared_ptr<observable::ISubscriber<KovraEndpointGetResult, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            std::shared_ptr<const KovraEndpointGetter> getter;
            {
                std::lock_guard<std::mutex> lock(*selfMutex);
                getter = std::move(*self);
            }
            TAVRIN_CHECK(getter, "An endpoint getter's observable serves one subscription");
            return getter->Subscribe(subscriber);
        });
}

std::unique_ptr<disposable::IDisposable> KovraEndpointGetter::Subscribe(
    const std::shared_ptr<ResultSubscriber>& subscriber) const {
    const auto state = std::make_shared<Subscription>();

    Poco::URI probeUri(uri_);
    probeUri.addQueryParameter("version", buildInfo_->GetVersion());
    const auto sinceEpoch =
        timeProvider_->GetPosixUniversalTime() - boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1));
    probeUri.addQueryParameter("_", std::to_string(sinceEpoch.total_milliseconds()));
    const std::string probeText = probeUri.toString();
    TAVRIN_LOG(logger_, Debug) << "[" << probeText << "] has been set up";

    const auto bodyNotifier =
        telemetryEventNotifier_->DecorateWithKind(tavrin::protocol::telemetry::TelemetryMetricKind::HttpBody);
    const auto buildSession = [sessionBuilderFactory = sessionBuilderFactory_](const std::string& text) {
        auto builder = sessionBuilderFactory->CreateHttpSessionBuilder();
        builder->WithUri(text).WithTimeout(kRequestTimeout);
        return builder->BuildHttpSession();
    };
    const auto session = buildSession(probeText);
    const auto pending = std::make_shared<Pending>();
    const std::weak_ptr<Pending> weakPending = pending;

    const auto builder = requestBuilderFactory_->Create();
    builder->WithDispatcher(dispatcher_)
        .WithSession(session)
        .WithSessionProvider(buildSession)
        .WithUri(probeText)
        .WithMethod(http::MethodType::GET)
        .WithKeepAlive(true)
        .WithTimeout(kRequestTimeout);

    const auto logger = logger_;
    const auto timeProvider = timeProvider_;
    builder->WithStartedCallback([state, logger, timeProvider](const std::shared_ptr<http::IRequest>& request) {
        state->started = Microseconds(*timeProvider);
        TAVRIN_LOG(logger, Debug) << "[" << Printed(request) << "] has started";
    });
    builder->WithWriteBodyCallback(
        [state, logger, timeProvider](const std::shared_ptr<http::IRequest>& request, std::ostream&) {
            TAVRIN_LOG(logger, Debug) << "[" << Printed(request) << "] writing empty request body";
            state->written = Microseconds(*timeProvider);
        });
    builder->WithReadResponseCallback(http::HttpRequestBuilder::SimpleReadResponseCallback(
        [state, logger, timeProvider, subscriber, bodyNotifier, notifier = telemetryEventNotifier_](
            const std::shared_ptr<http::IRequest>& request, std::istream& body) {
            const int64_t t0 = Microseconds(*timeProvider);
            std::string text = ReadAll(body);
            const int64_t t1 = Microseconds(*timeProvider);
            bodyNotifier->Notify(tavrin::protocol::telemetry::TelemetryEventType::RoundTripTime)
                .SetValue(static_cast<uint64_t>((t1 - state->written) / 1000));
            notifier->Notify(tavrin::protocol::telemetry::TelemetryEventType::RoundTripTime)
                .SetValue(static_cast<uint64_t>((t1 - state->started) / 1000));
            TAVRIN_LOG(logger, Debug) << "[" << Printed(request) << "] read response in [" << (t1 - t0) << "us"
                                      << "], [" << (t1 - state->written) << "us"
                                      << "] after request was written.";
            // The pair stays until the completed callback: the client holds its request only through it.
            subscriber->OnNext(KovraEndpointGetResult{std::move(text), t1 - state->started, t1 - state->written});
        }));
    builder->WithCompletedCallback([logger, weakPending, subscriber](const std::shared_ptr<http::IRequest>& request) {
        TAVRIN_LOG(logger, Debug) << "[" << Printed(request) << "] has completed";
        ReleaseSessionAndRequest(weakPending);
        subscriber->OnCompleted();
    });
    builder->WithFailedCallback(http::HttpRequestBuilder::SimpleFailedCallback(
        [state, logger, weakPending, subscriber, maxAttempts = maxAttempts_, reportFailure = reportFailure_](
            const std::shared_ptr<http::IRequest>& request, int status, const std::string& reason,
            std::chrono::microseconds* retryDelay) {
            const RequestStatus mapped = MapStatus(status);
            const uint64_t attempt = ++state->attempts;
            bool finalAttempt = attempt >= maxAttempts;
            if (!finalAttempt) {
                if (mapped == RequestStatus::kCapacity) {
                    *retryDelay = std::chrono::microseconds(static_cast<int64_t>(attempt * attempt) * 1000000);
                    return true;
                }
                if (status >= 500 && status <= 599) {
                    *retryDelay = std::chrono::microseconds(0);
                    return true;
                }
            }
            ReleaseSessionAndRequest(weakPending);
            if (!reportFailure) {
                return false;
            }
            if (finalAttempt) {
                TAVRIN_LOG(logger, Warn) << "[" << Printed(request) << "] has failed with status [" << status
                                         << "] (as enum [" << api::common::RequestStatusHelper::ToString(mapped)
                                         << "]) and reason [" << reason << "]. After trying [" << maxAttempts
                                         << "] times. Will not retry";
            } else {
                TAVRIN_LOG(logger, Warn) << "[" << Printed(request) << "] has failed with status [" << status
                                         << "] (as enum [" << api::common::RequestStatusHelper::ToString(mapped)
                                         << "]) and reason [" << reason << "]. Current attempt: [" << attempt << "]";
            }
            subscriber->OnError(mapped);
            return false;
        }));
    builder->WithAbortedCallback([logger](const std::shared_ptr<http::IRequest>& request) {
        TAVRIN_LOG(logger, Debug) << "[" << Printed(request) << "] Request was aborted.";
    });

    const auto request = builder->BuildRequest();
    pending->Store(std::make_pair(session, request));
    request->Run();

    return disposableFactory_->CreateAllDisposable([pending] {
        const auto taken = pending->Exchange(boost::none);
        if (taken) {
            taken->first->Abort();
        }
    });
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
