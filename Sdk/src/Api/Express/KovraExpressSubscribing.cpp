/*
 * Turns a subscribe request into an observable chain that yields a subscriber, plus a renderer
 * when one is asked for, and reports the outcome through the caller's callback. The public call
 * opens a job, and a private overload runs one attempt for it: session id, stream token, media
 * stream, optional renderer, subscriber. Each attempt builds a monitor that receives a retry and a
 * restart action; a retry stays in the same job, while a restart goes through the public call and
 * opens another. The lambdas hold the object weakly, so pending work does not keep it alive.
 */
#include "Api/Express/KovraExpress.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/ExpressSubscriber.h"
#include "Api/Express/MonitorOptions.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Express/RendererWithExpressSubscriberReference.h"
#include "Api/Express/SubscribeOptions.h"
#include "Api/Kovra/ISdkContext.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Protocol/IProtocol.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/SubscribeOptions.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// Must equal the description that arrives with a Custom end reason; only that pair lets the
// stream-ended handler below restart the stream without asking the application.
constexpr const char* kExpressSubscribeNoDataReason = "custom-no-data";

}  // namespace

// The Call bundles the job id, the delivery function from CreateJob and a restart action. Restart
// repeats this whole function with the original options, so it begins at attempt 0 and may use a
// supplied token again, whereas a retry brings its own RetryOptions.
void KovraExpress::Subscribe(const std::shared_ptr<const tavrin::express::SubscribeOptions>& options,
                             const SubscribeCallback& callback) {
    TAVRIN_CHECK(callback != nullptr, "Must provide a callback for Subscribe");
    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    auto created = CreateJob(callback);
    const Call<SubscribeDelivery> call(created.first->GetId(), created.second, [weakSelf, options, callback] {
        if (const auto self = weakSelf.lock()) {
            self->Subscribe(options, callback);
        }
    });
    Subscribe(options, call, created.first, RetryOptions(0, ExistingStreamTokenUse::UseIfProvided));
}

// Runs one attempt of an existing job; the first attempt and later retries both enter here. The
// retry lambda hands publicOptions back in unchanged, so the cast below is repeated per attempt.
void KovraExpress::Subscribe(const std::shared_ptr<const tavrin::express::SubscribeOptions>& publicOptions,
                             const Call<SubscribeDelivery>& call, const std::shared_ptr<Job>& job,
                             const RetryOptions& retryOptions) {
    // Everything below reads fields of the derived options type, so a null pointer or another
    // options type ends the request with kBadRequest before a monitor or an observable exists.
    const auto options = std::dynamic_pointer_cast<const SubscribeOptions>(publicOptions);
    if (!options) {
        TAVRIN_DEBUG_ASSERT(false, "Subscribe options are of wrong type");
        call.deliver(RequestStatus::kBadRequest, nullptr, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "Subscribe: [" << *options << "], [" << retryOptions << "]";

    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    // The job is looked up by id instead of being captured, so a retry that fires after the job
    // has left the queue, or after this object is gone, does nothing.
    const auto retry = [weakSelf, publicOptions, call](const RetryOptions& next) {
        const auto self = weakSelf.lock();
        const auto job = self ? self->jobQueue_.Find(call.jobId) : nullptr;
        if (job) {
            self->Subscribe(publicOptions, call, job, next);
        }
    };
    const auto deliver = call.deliver;
    const auto logger = logger_;
    const ExpressStreamMonitorFactory::StreamEndedCallback streamEnded =
        [options, logger](const tavrin::kovra::StreamEndedReason& reason, const std::string& description,
                          const std::shared_ptr<tavrin::common::OptionalAction>& action) {
            // An automatic restart needs all three: an action that is present, the Custom reason
            // and the matching description. For example, Custom with "custom-no-data" but an
            // absent action falls through to the application's callback, if it set one.
            if (action && action->IsPresent() && reason == tavrin::kovra::StreamEndedReason::Custom &&
                description == kExpressSubscribeNoDataReason) {
                TAVRIN_LOG(logger, Info) << "Restarting stream because it was ended with [" << description << "]";
                action->Perform();
            } else if (options->StreamEndedCallback) {
                (*options->StreamEndedCallback)(reason, description, action);
            } else if (action) {
                // Without an application callback nobody else would settle the action, so it is
                // dismissed here.
                action->Dismiss();
            }
        };
    // The monitor gets the current attempt number, both ways to start over and a way to give up,
    // which delivers a status with null results. The last argument is inverted:
    // SkipRetryOnUnauthorized set to true passes false.
    const auto monitor = expressStreamMonitorFactory_->CreateExpressStreamMonitor(
        retryOptions.RetryAttempt, retry, call.restart,
        [deliver](const RequestStatus& status) { deliver(status, nullptr, nullptr); },
        authentication::AuthenticationService::kBackoffTimeout, options->SetupFailedCallback, streamEnded,
        ToPublicMonitorOptions(options->MonitorOptions), !options->SkipRetryOnUnauthorized);
    // A retry that does not ask for UseIfProvided drops the supplied token.
    // GetSubscriberStreamToken then has to request one through the Admin API, which needs
    // options->StreamId and ends in kBadRequest without it.
    const boost::optional<std::string> streamToken =
        retryOptions.ExistingStreamTokenUse == ExistingStreamTokenUse::UseIfProvided ? options->StreamToken
                                                                                     : boost::none;

    // Captured separately because the empty observables are built exactly when this object can no
    // longer be locked.
    const auto factory = observableFactory_;
    const auto streams = GetSessionId()->FlatMapLatest<MediaStreamPointer>(
        [weakSelf, factory, options,
         streamToken](const std::string& sessionId) -> ObservablePointer<MediaStreamPointer> {
            const auto self = weakSelf.lock();
            if (!self) {
                return ExpressObservables::Empty<MediaStreamPointer>(*factory);
            }
            return self->Subscribe(sessionId, options->Capabilities, options->StreamId, streamToken);
        });
    const auto handles = streams->FlatMapLatest<SubscriberAndRenderer>(
        [weakSelf, factory, options,
         monitor](const MediaStreamPointer& mediaStream) -> ObservablePointer<SubscriberAndRenderer> {
            const auto self = weakSelf.lock();
            if (!self) {
                return ExpressObservables::Empty<SubscriberAndRenderer>(*factory);
            }
            if (options->DoRender) {
                // The renderer has to start first, since CreateExpressSubscriber takes it as an
                // argument; the pair then carries it on to the delivery step.
                return self->StartRenderer(mediaStream, options->RendererVideoElement, options->RendererOptions)
                    ->Map<SubscriberAndRenderer>([weakSelf, monitor](const StreamAndRenderer& started) {
                        const auto self = weakSelf.lock();
                        if (!self) {
                            return SubscriberAndRenderer();
                        }
                        return SubscriberAndRenderer(
                            self->CreateExpressSubscriber(started.first, monitor, started.second), started.second);
                    });
            }
            // Without rendering, boost::none tells the subscriber that there is no renderer, and
            // the null second half of the pair makes the delivery step pass on a null renderer.
            return ExpressObservables::Just(
                *factory,
                SubscriberAndRenderer(self->CreateExpressSubscriber(mediaStream, monitor, boost::none), nullptr));
        });
    // The number is taken in its own statement because handles->Subscribe runs before
    // SetAttemptDisposable is entered. If it fails synchronously and triggers a retry, a newer
    // attempt can begin before this disposable is stored, and the number still ties the disposable
    // to the attempt it came from.
    const uint64_t attempt = job->BeginAttempt();
    job->SetAttemptDisposable(
        attempt,
        handles->Subscribe(observable::Subscriber<SubscriberAndRenderer, RequestStatus>(
            [deliver](const SubscriberAndRenderer& handle) {
                std::shared_ptr<tavrin::kovra::Renderer> renderer;
                if (handle.second && handle.first) {
                    // The application receives a wrapper built from both halves, so the renderer
                    // it holds also refers to the subscriber it belongs to.
                    renderer = std::make_shared<RendererWithExpressSubscriberReference>(handle.second, handle.first);
                }
                deliver(RequestStatus::kOk, handle.first, renderer);
            },
            [] {},
            [call, monitor](const RequestStatus& status) {
                // The monitor takes part in handling a setup failure; the lambda passed last is
                // what reports the status to the caller with null results.
                ReportSetupFailure(call, monitor, status, [call, status] { call.deliver(status, nullptr, nullptr); });
            })));
}

// Builds the subscriber for a stream that is already set up and wraps it with monitoring when a
// protocol can be found. An absent renderer is boost::none, not a null pointer.
std::shared_ptr<tavrin::express::ExpressSubscriber> KovraExpress::CreateExpressSubscriber(
    const MediaStreamPointer& mediaStream, const std::shared_ptr<api::express::IStreamMonitor>& monitor,
    const boost::optional<std::shared_ptr<tavrin::kovra::Renderer>>& renderer) const {
    const auto protocol = sdkContext_->GetProtocolRegistry()->TryGetProtocol(*kovra_);
    const auto subscriber = std::make_shared<ExpressSubscriber>(mediaStream, monitor, logger_, sdkContext_, renderer);
    // The lookup result is tested twice because the optional may be empty or may contain a null
    // protocol. Either case falls through to the plain subscriber.
    if (protocol && *protocol) {
        return monitoredExpressSubscriberFactory_->CreateMonitoredExpressSubscriber(subscriber, mediaStream, *protocol);
    }
    TAVRIN_DEBUG_ASSERT(false,
                        "Unable to retrieve protocol. Kovra is likely not initialized. Will return ExpressSubscriber "
                        "without monitoring");
    return subscriber;
}

// Picks the token source: a supplied token wins and is returned as it is, otherwise one is
// requested for streamId. Invalid combinations come back as a kBadRequest error in the observable,
// so callers handle them like any other setup failure.
KovraExpress::ObservablePointer<std::string> KovraExpress::GetSubscriberStreamToken(
    const std::string& sessionId, const std::vector<std::string>& capabilities,
    const boost::optional<std::string>& streamId, const boost::optional<std::string>& streamToken) const {
    if (streamToken) {
        // Capabilities are only used when a token is created, so combining them with a supplied
        // token is rejected instead of being silently ignored.
        if (!capabilities.empty()) {
            TAVRIN_LOG(logger_, Warn) << "Capabilities should be empty when a subscriber stream token is supplied";
            return ExpressObservables::Throw<std::string>(*observableFactory_, RequestStatus::kBadRequest);
        }
        return ExpressObservables::Just(*observableFactory_, *streamToken);
    }
    if (!streamId) {
        TAVRIN_DEBUG_ASSERT(false, "Require either existing token or origin stream id when subscribing");
        return ExpressObservables::Throw<std::string>(*observableFactory_, RequestStatus::kBadRequest);
    }
    if (!adminApi_ || !adminApi_->IsAvailable()) {
        TAVRIN_DEBUG_ASSERT(false, "Cannot obtain a subscriber stream token for ["
                                       << *streamId << "] because there is no Admin API available");
        return ExpressObservables::Throw<std::string>(*observableFactory_, RequestStatus::kBadRequest);
    }
    return adminApi_->CreateStreamTokenForSubscribing(sessionId, capabilities, *streamId, {});
}

// Gets a token, subscribes with it through kovra_ and adapts that callback to an observable that
// emits one stream and completes, or fails with a status.
KovraExpress::ObservablePointer<KovraExpress::MediaStreamPointer> KovraExpress::Subscribe(
    const std::string& sessionId, const std::vector<std::string>& capabilities,
    const boost::optional<std::string>& streamId, const boost::optional<std::string>& streamToken) const {
    tavrin::kovra::SubscribeOptions subscribeOptions;
    subscribeOptions.OriginStreamId = streamId.value_or(std::string());
    const std::weak_ptr<const KovraExpress> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    return GetSubscriberStreamToken(sessionId, capabilities, streamId, streamToken)
        ->FlatMapLatest<MediaStreamPointer>([weakSelf, factory, subscribeOptions](
                                                const std::string& token) -> ObservablePointer<MediaStreamPointer> {
            if (weakSelf.expired()) {
                return ExpressObservables::Empty<MediaStreamPointer>(*factory);
            }
            return factory->CreateObservable<MediaStreamPointer, RequestStatus>(
                [weakSelf, token, subscribeOptions](
                    const std::shared_ptr<observable::ISubscriber<MediaStreamPointer, RequestStatus>>& subscriber)
                    -> std::unique_ptr<disposable::IDisposable> {
                    if (const auto self = weakSelf.lock()) {
                        self->kovra_->Subscribe(
                            token,
                            [subscriber](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status,
                                         const MediaStreamPointer& mediaStream) {
                                if (status == RequestStatus::kOk && mediaStream) {
                                    subscriber->OnNext(mediaStream);
                                    subscriber->OnCompleted();
                                } else {
                                    // A kOk status with a null stream is turned into kFailed, so
                                    // later steps can rely on a non-null stream and an error is
                                    // never reported as kOk.
                                    subscriber->OnError(status == RequestStatus::kOk ? RequestStatus::kFailed : status);
                                }
                            },
                            subscribeOptions);
                    }
                    return std::make_unique<disposable::NullDisposable>();
                });
        })
        ->Map<MediaStreamPointer>([](const MediaStreamPointer& mediaStream) {
            // The stream may be wrapped in decorators, which would make the cast to the
            // implementation fail, so it is unwrapped first. Only the playlist URL is set on the
            // inner object; the original, still decorated stream is what gets passed on.
            const auto implementation = std::dynamic_pointer_cast<api::kovra::MediaStream>(
                TransparentDecoratorHelper::Unwrap<tavrin::kovra::MediaStream>(mediaStream));
            if (implementation) {
                if (const auto playlist = TryGetTimeShiftPlaylistFromMediaStream(mediaStream)) {
                    implementation->SetPlaylistUrlForTimeShifting(*playlist);
                }
            }
            return mediaStream;
        });
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
