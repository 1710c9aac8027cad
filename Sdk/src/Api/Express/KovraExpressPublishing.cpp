#include "Api/Express/KovraExpress.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ConnectOption.h"
#include "Api/Express/ConnectOptionHelper.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/ExpressPublisher.h"
#include "Api/Express/ExpressStreamMonitorFactory.h"
#include "Api/Express/MonitorOptions.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishRemoteOptions.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"

#include <algorithm>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

constexpr const char* kExpressPublishUriCapability = "publish-uri";

// A publication without a preview hands the application its publisher alone.
template <typename Delivery, typename Callback>
Delivery KovraExpressPublisherOnly(const Callback& callback) {
    return [callback](const tavrin::common::RequestStatus& status,
                      const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                      const std::shared_ptr<tavrin::kovra::Renderer>&) { callback(status, publisher); };
}

}  // namespace

boost::optional<std::shared_ptr<const tavrin::express::MonitorOptions>> KovraExpress::ToPublicMonitorOptions(
    const boost::optional<std::shared_ptr<const MonitorOptions>>& options) {
    if (!options) {
        return boost::none;
    }
    return std::shared_ptr<const tavrin::express::MonitorOptions>(*options);
}

tavrin::kovra::Kovra::PublishCallback KovraExpress::DeliverPublisherTo(
    const std::shared_ptr<observable::ISubscriber<std::shared_ptr<tavrin::kovra::Publisher>, RequestStatus>>&
        subscriber) {
    return [subscriber](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status,
                        const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
        if (status != RequestStatus::kOk) {
            subscriber->OnError(status);
        } else if (!publisher) {
            subscriber->OnError(RequestStatus::kFailed);
        } else {
            subscriber->OnNext(publisher);
            subscriber->OnCompleted();
        }
    };
}

void KovraExpress::Publish(const std::shared_ptr<const tavrin::express::PublishOptions>& options,
                           const PublishCallback& callback) {
    TAVRIN_CHECK(callback != nullptr, "Must provide a callback for Publish");
    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    auto created = CreateJob(callback);
    const Call<PublishDelivery> call(created.first->GetId(), KovraExpressPublisherOnly<PublishDelivery>(created.second),
                                     [weakSelf, options, callback] {
                                         if (const auto self = weakSelf.lock()) {
                                             self->Publish(options, callback);
                                         }
                                     });
    Publish(options, call, created.first, RetryOptions(0, ExistingStreamTokenUse::UseIfProvided), false);
}

void KovraExpress::Publish(const std::shared_ptr<const tavrin::express::PublishOptions>& options,
                           const PublishWithPreviewCallback& callback) {
    TAVRIN_CHECK(callback != nullptr, "Must provide a callback for Publish");
    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    auto created = CreateJob(callback);
    const Call<PublishDelivery> call(created.first->GetId(), created.second, [weakSelf, options, callback] {
        if (const auto self = weakSelf.lock()) {
            self->Publish(options, callback);
        }
    });
    Publish(options, call, created.first, RetryOptions(0, ExistingStreamTokenUse::UseIfProvided), true);
}

void KovraExpress::Publish(const std::shared_ptr<const tavrin::express::PublishOptions>& publicOptions,
                           const Call<PublishDelivery>& call, const std::shared_ptr<Job>& job,
                           const RetryOptions& retryOptions, bool withPreview) {
    const auto options = std::dynamic_pointer_cast<const PublishOptions>(publicOptions);
    if (!options) {
        TAVRIN_DEBUG_ASSERT(false, "Publish options are of wrong type");
        call.deliver(RequestStatus::kBadRequest, nullptr, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << (withPreview ? "Publish (with preview): [" : "Publish: [") << *options << "], ["
                               << retryOptions << "]";

    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    const auto retry = [weakSelf, publicOptions, call, withPreview](const RetryOptions& next) {
        const auto self = weakSelf.lock();
        const auto job = self ? self->jobQueue_.Find(call.jobId) : nullptr;
        if (job) {
            self->Publish(publicOptions, call, job, next, withPreview);
        }
    };
    const auto deliver = call.deliver;
    const auto monitor = expressStreamMonitorFactory_->CreateExpressStreamMonitor(
        retryOptions.RetryAttempt, retry, call.restart,
        [deliver](const RequestStatus& status) { deliver(status, nullptr, nullptr); },
        authentication::AuthenticationService::kBackoffTimeout, options->SetupFailedCallback,
        options->StreamEndedCallback, ToPublicMonitorOptions(options->MonitorOptions),
        !options->SkipRetryOnUnauthorized);
    const boost::optional<std::string> streamToken =
        retryOptions.ExistingStreamTokenUse == ExistingStreamTokenUse::UseIfProvided ? options->StreamToken
                                                                                     : boost::none;

    using SessionAndStream = std::pair<std::string, MediaStreamPointer>;
    const auto factory = observableFactory_;
    const auto media = GetSessionId()->FlatMapLatest<SessionAndStream>(
        [weakSelf, factory, options](const std::string& sessionId) -> ObservablePointer<SessionAndStream> {
            const auto self = weakSelf.lock();
            if (!self) {
                return ExpressObservables::Empty<SessionAndStream>(*factory);
            }
            return self->GetMediaStreamToPublish(sessionId, options)
                ->Map<SessionAndStream>([sessionId](const MediaStreamPointer& mediaStream) {
                    return SessionAndStream(sessionId, mediaStream);
                });
        });
    const auto published = media->FlatMapLatest<PublisherAndStream>(
        [weakSelf, factory, options,
         streamToken](const SessionAndStream& input) -> ObservablePointer<PublisherAndStream> {
            const auto self = weakSelf.lock();
            if (!self) {
                return ExpressObservables::Empty<PublisherAndStream>(*factory);
            }
            const MediaStreamPointer mediaStream = input.second;
            return self->PublishMediaStream(input.first, mediaStream, options->Capabilities, options->Tags, streamToken)
                ->Map<PublisherAndStream>([mediaStream](const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
                    return PublisherAndStream(publisher, mediaStream);
                });
        });
    const auto handles = published->FlatMapLatest<PublisherAndRenderer>(
        [weakSelf, factory, options, monitor,
         withPreview](const PublisherAndStream& input) -> ObservablePointer<PublisherAndRenderer> {
            const auto self = weakSelf.lock();
            if (!self) {
                return ExpressObservables::Empty<PublisherAndRenderer>(*factory);
            }
            const auto disposables = self->disposableFactory_;
            const std::shared_ptr<const api::kovra::ISdkContext> context = self->sdkContext_;
            const auto publisher = input.first;
            if (withPreview && options->DoRenderPreview) {
                return self->StartRenderer(input.second, options->PreviewVideoElement, options->PreviewRendererOptions)
                    ->Map<PublisherAndRenderer>(
                        [publisher, monitor, disposables, context](const StreamAndRenderer& started) {
                            return PublisherAndRenderer(
                                ExpressPublisher::CreateExpressPublisher(publisher, monitor, true, disposables, context,
                                                                         started.first, started.second),
                                started.second);
                        });
            }
            return ExpressObservables::Just(*factory, PublisherAndRenderer(ExpressPublisher::CreateExpressPublisher(
                                                                               publisher, monitor, true, disposables,
                                                                               context, input.second, boost::none),
                                                                           nullptr));
        });
    const bool unauthorizedAsFailure = !withPreview && options->SkipRetryOnUnauthorized;
    const uint64_t attempt = job->BeginAttempt();
    job->SetAttemptDisposable(
        attempt,
        handles->Subscribe(observable::Subscriber<PublisherAndRenderer, RequestStatus>(
            [deliver](const PublisherAndRenderer& handle) { deliver(RequestStatus::kOk, handle.first, handle.second); },
            [] {},
            [call, monitor, unauthorizedAsFailure](const RequestStatus& status) {
                const RequestStatus reported =
                    unauthorizedAsFailure && status == RequestStatus::kUnauthorized ? RequestStatus::kFailed : status;
                ReportSetupFailure(call, monitor, reported,
                                   [call, reported] { call.deliver(reported, nullptr, nullptr); });
            })));
}

KovraExpress::ObservablePointer<KovraExpress::MediaStreamPointer> KovraExpress::GetMediaStreamToPublish(
    const std::string&, const std::shared_ptr<const PublishOptions>& options) const {
    // User media without a media stream cannot be published: no handle could be made of it.
    const auto factory = observableFactory_;
    const auto mediaStreamOf = [factory](const std::shared_ptr<tavrin::kovra::UserMediaStream>& userMedia) {
        const MediaStreamPointer mediaStream = userMedia ? userMedia->GetMediaStream() : nullptr;
        return mediaStream ? ExpressObservables::Just(*factory, mediaStream)
                           : ExpressObservables::Throw<MediaStreamPointer>(*factory, RequestStatus::kFailed);
    };
    const auto& userMedia = options->UserMediaStream;
    if (userMedia && *userMedia) {
        if (options->MediaConstraints) {
            const RequestStatus status = (*userMedia)->ApplyOptions(*options->MediaConstraints);
            if (status != RequestStatus::kOk) {
                return ExpressObservables::Throw<MediaStreamPointer>(*observableFactory_, status);
            }
        }
        return mediaStreamOf(*userMedia);
    }
    if (options->MediaConstraints) {
        return GetUserMediaStream(*options->MediaConstraints)->FlatMapLatest<MediaStreamPointer>(mediaStreamOf);
    }
    TAVRIN_DEBUG_ASSERT(false, "Publish options must either contain constraints or a user media stream or both");
    return ExpressObservables::Throw<MediaStreamPointer>(*observableFactory_, RequestStatus::kBadRequest);
}

KovraExpress::ObservablePointer<std::string> KovraExpress::GetPublisherStreamToken(
    const std::string& sessionId, const std::vector<std::string>& capabilities,
    const boost::optional<std::string>& streamToken) const {
    if (streamToken) {
        if (!capabilities.empty()) {
            TAVRIN_LOG(logger_, Warn) << "Capabilities should be empty when a publisher stream token is supplied";
            return ExpressObservables::Throw<std::string>(*observableFactory_, RequestStatus::kBadRequest);
        }
        return ExpressObservables::Just(*observableFactory_, *streamToken);
    }
    if (adminApi_ && adminApi_->IsAvailable()) {
        return adminApi_->CreateStreamTokenForPublishing(sessionId, capabilities);
    }
    TAVRIN_DEBUG_ASSERT(false, "Cannot obtain a publisher stream token because there is no Admin API available");
    return ExpressObservables::Throw<std::string>(*observableFactory_, RequestStatus::kBadRequest);
}

KovraExpress::ObservablePointer<std::shared_ptr<tavrin::kovra::Publisher>> KovraExpress::PublishMediaStream(
    const std::string& sessionId, const MediaStreamPointer& mediaStream, const std::vector<std::string>& capabilities,
    const std::vector<std::string>& tags, const boost::optional<std::string>& streamToken) const {
    using PublisherPointer = std::shared_ptr<tavrin::kovra::Publisher>;
    const std::weak_ptr<const KovraExpress> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    return GetPublisherStreamToken(sessionId, capabilities, streamToken)
        ->FlatMapLatest<PublisherPointer>(
            [weakSelf, factory, mediaStream, tags](const std::string& token) -> ObservablePointer<PublisherPointer> {
                if (weakSelf.expired()) {
                    return ExpressObservables::Empty<PublisherPointer>(*factory);
                }
                return factory->CreateObservable<PublisherPointer, RequestStatus>(
                    [weakSelf, token, mediaStream,
                     tags](const std::shared_ptr<observable::ISubscriber<PublisherPointer, RequestStatus>>& subscriber)
                        -> std::unique_ptr<disposable::IDisposable> {
                        if (const auto self = weakSelf.lock()) {
                            self->kovra_->Publish(token, mediaStream, DeliverPublisherTo(subscriber), tags);
                        }
                        return std::make_unique<disposable::NullDisposable>();
                    });
            });
}

void KovraExpress::PublishRemote(const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options,
                                 const PublishCallback& callback) {
    TAVRIN_CHECK(callback != nullptr, "Must provide a callback for PublishRemote");
    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    auto created = CreateJob(callback);
    const Call<PublishDelivery> call(created.first->GetId(), KovraExpressPublisherOnly<PublishDelivery>(created.second),
                                     [weakSelf, options, callback] {
                                         if (const auto self = weakSelf.lock()) {
                                             self->PublishRemote(options, callback);
                                         }
                                     });
    PublishRemote(options, call, created.first, RetryOptions(0, ExistingStreamTokenUse::UseIfProvided));
}

void KovraExpress::PublishRemote(const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& publicOptions,
                                 const Call<PublishDelivery>& call, const std::shared_ptr<Job>& job,
                                 const RetryOptions& retryOptions) {
    const auto options = std::dynamic_pointer_cast<const PublishRemoteOptions>(publicOptions);
    if (!options) {
        TAVRIN_DEBUG_ASSERT(false, "Publish options are of wrong type");
        call.deliver(RequestStatus::kBadRequest, nullptr, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "PublishRemote: [" << *options << "], [" << retryOptions << "]";

    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    const auto retry = [weakSelf, publicOptions, call](const RetryOptions& next) {
        const auto self = weakSelf.lock();
        const auto job = self ? self->jobQueue_.Find(call.jobId) : nullptr;
        if (job) {
            self->PublishRemote(publicOptions, call, job, next);
        }
    };
    const auto deliver = call.deliver;
    const auto monitor = expressStreamMonitorFactory_->CreateExpressStreamMonitor(
        retryOptions.RetryAttempt, retry, call.restart,
        [deliver](const RequestStatus& status) { deliver(status, nullptr, nullptr); },
        authentication::AuthenticationService::kBackoffTimeout, boost::none, boost::none, boost::none, true);
    const boost::optional<std::string> streamToken =
        retryOptions.ExistingStreamTokenUse == ExistingStreamTokenUse::UseIfProvided ? options->StreamToken
                                                                                     : boost::none;

    using PublisherPointer = std::shared_ptr<tavrin::express::ExpressPublisher>;
    const auto factory = observableFactory_;
    const auto handles = GetSessionId()->FlatMapLatest<PublisherPointer>(
        [weakSelf, factory, options, streamToken,
         monitor](const std::string& sessionId) -> ObservablePointer<PublisherPointer> {
            const auto self = weakSelf.lock();
            if (!self) {
                return ExpressObservables::Empty<PublisherPointer>(*factory);
            }
            if (!options->StreamUri) {
                TAVRIN_DEBUG_ASSERT(false, "Remote publish options require stream URI to be set");
                return ExpressObservables::Throw<PublisherPointer>(*factory, RequestStatus::kBadRequest);
            }
            const auto disposables = self->disposableFactory_;
            const std::shared_ptr<const api::kovra::ISdkContext> context = self->sdkContext_;
            const bool stopOnDestruction = !options->IsDetachedPublisher;
            return self->PublishRemoteStream(sessionId, options, streamToken)
                ->Map<PublisherPointer>([monitor, disposables, context, stopOnDestruction](
                                            const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
                    return PublisherPointer(ExpressPublisher::CreateExpressPublisher(
                        publisher, monitor, stopOnDestruction, disposables, context, boost::none, boost::none));
                });
        });
    const uint64_t attempt = job->BeginAttempt();
    job->SetAttemptDisposable(
        attempt,
        handles->Subscribe(observable::Subscriber<PublisherPointer, RequestStatus>(
            [deliver](const PublisherPointer& publisher) { deliver(RequestStatus::kOk, publisher, nullptr); }, [] {},
            [call, monitor](const RequestStatus& status) {
                ReportSetupFailure(call, monitor, status, [call, status] { call.deliver(status, nullptr, nullptr); });
            })));
}

KovraExpress::ObservablePointer<std::shared_ptr<tavrin::kovra::Publisher>> KovraExpress::PublishRemoteStream(
    const std::string& sessionId, const std::shared_ptr<const PublishRemoteOptions>& options,
    const boost::optional<std::string>& streamToken) const {
    using PublisherPointer = std::shared_ptr<tavrin::kovra::Publisher>;
    std::vector<std::string> capabilities = options->Capabilities;
    if (!streamToken &&
        std::find(capabilities.begin(), capabilities.end(), kExpressPublishUriCapability) == capabilities.end()) {
        capabilities.emplace_back(kExpressPublishUriCapability);
    }
    const std::weak_ptr<const KovraExpress> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    return GetPublisherStreamToken(sessionId, capabilities, streamToken)
        ->FlatMapLatest<PublisherPointer>([weakSelf, factory,
                                           options](const std::string& token) -> ObservablePointer<PublisherPointer> {
            if (weakSelf.expired()) {
                return ExpressObservables::Empty<PublisherPointer>(*factory);
            }
            return factory->CreateObservable<PublisherPointer, RequestStatus>(
                [weakSelf, token,
                 options](const std::shared_ptr<observable::ISubscriber<PublisherPointer, RequestStatus>>& subscriber)
                    -> std::unique_ptr<disposable::IDisposable> {
                    if (const auto self = weakSelf.lock()) {
                        const auto connectOptions = GetRemotePublishConnectOptions(options);
                        if (options->IsDetachedPublisher) {
                            self->kovra_->PublishDetached(token, *options->StreamUri, DeliverPublisherTo(subscriber),
                                                          connectOptions);
                        } else {
                            self->kovra_->Publish(token, *options->StreamUri, DeliverPublisherTo(subscriber),
                                                  connectOptions);
                        }
                    }
                    return std::make_unique<disposable::NullDisposable>();
                });
        });
}

std::vector<std::string> KovraExpress::GetRemotePublishConnectOptions(
    const std::shared_ptr<const PublishRemoteOptions>& options) {
    std::vector<std::string> connectOptions = options->ConnectOptions;
    for (const auto& capability : options->Capabilities) {
        if (kConnectOptionCapabilities.count(capability) != 0) {
            ConnectOptionHelper::AddOption(&connectOptions, ConnectOption::PublisherCapability, capability);
        }
    }
    if (options->ExactFrameRateInFramesPerSecond) {
        ConnectOptionHelper::AddOption(&connectOptions, ConnectOption::SourceUriVideoFps,
                                       *options->ExactFrameRateInFramesPerSecond);
    }
    if (options->MaxFrameRateInFramesPerSecond) {
        ConnectOptionHelper::AddOption(&connectOptions, ConnectOption::SourceUriVideoFpsMax,
                                       *options->MaxFrameRateInFramesPerSecond);
    }
    if (options->PrerollSkipDuration) {
        ConnectOptionHelper::AddOption(&connectOptions, ConnectOption::SourceUriPrerollSkipDuration,
                                       std::to_string(options->PrerollSkipDuration->count()));
    }
    return connectOptions;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
