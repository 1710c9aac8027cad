#pragma once

#include "Api/Authentication/AuthenticationResult.h"
#include "Api/Authentication/OnlineStatus.h"
#include "Api/Express/JobQueue.h"
#include "Api/Express/RetryOptions.h"
#include "Api/IStreamMonitor.h"
#include "Api/StreamMonitorMetric.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/MonitorOptions.h"

#include "Common/Observable/IObservable.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {
class NativeRenderLayerReference;
}  // namespace video
}  // namespace media
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace protocol {
namespace sdp {
class ISdpHasLineValue;
}  // namespace sdp
}  // namespace protocol
namespace threading {
class ThreadsafeDispatcher;
}  // namespace threading

namespace sdk {
namespace api {

class AdminApi;
class SdkContext;

namespace authentication {
class AuthenticationService;
}  // namespace authentication

namespace express {

class ExpressStreamMonitorFactory;
class MonitorOptions;
class MonitoredExpressSubscriberFactory;
class PublishOptions;
class PublishRemoteOptions;
class SubscribeOptions;

// The capabilities of remote publish options that also become "publisher-capability" connect options.
extern const std::unordered_set<std::string> kConnectOptionCapabilities;

// The session Express object. Each asynchronous operation runs as a job of its queue: a chain of cold
// observables (session id, stream token, the session's call, the handle) whose subscription the job holds,
// removed just before the application's callback runs on the delivering thread. Publish, PublishRemote and
// Subscribe run as attempts, each with its own stream monitor, which retries, restarts or gives up. Every
// closure that outlives a call holds this object weakly. Owned by a shared pointer (the factory makes it).
class KovraExpress final : public tavrin::express::KovraExpress, public std::enable_shared_from_this<KovraExpress> {
public:
    using RequestStatus = tavrin::common::RequestStatus;
    template <typename T>
    using ObservablePointer = std::shared_ptr<observable::IObservable<T, RequestStatus>>;
    using MediaStreamPointer = std::shared_ptr<tavrin::kovra::MediaStream>;
    using RenderLayer = std::shared_ptr<const media::video::NativeRenderLayerReference>;

    static constexpr size_t kCallbackDispatcherCapacity = 128;
    static constexpr const char* kCallbackDispatcherName = "KovraExpress-CallbackDispatcher";
    static constexpr const char* kHlsExtension = "m3u8";

    // Counts a start on the context and starts the authentication; both end with the object.
    KovraExpress(const std::shared_ptr<const AdminApi>& adminApi,
                 const std::shared_ptr<authentication::AuthenticationService>& authenticationService,
                 const std::shared_ptr<tavrin::kovra::Kovra>& kovra, const std::shared_ptr<SdkContext>& sdkContext,
                 const std::shared_ptr<const ExpressStreamMonitorFactory>& expressStreamMonitorFactory,
                 const std::shared_ptr<const MonitoredExpressSubscriberFactory>& monitoredExpressSubscriberFactory,
                 const std::shared_ptr<logging::Logger>& logger);
    KovraExpress(const KovraExpress&) = delete;
    KovraExpress& operator=(const KovraExpress&) = delete;
    ~KovraExpress() override;

    void GetUserMedia(const tavrin::kovra::UserMediaOptions& options, const GetUserMediaCallback& callback) override;
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>& options,
                 const PublishCallback& callback) override;
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>& options,
                 const PublishWithPreviewCallback& callback) override;
    void PublishRemote(const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options,
                       const PublishCallback& callback) override;
    void Subscribe(const std::shared_ptr<const tavrin::express::SubscribeOptions>& options,
                   const SubscribeCallback& callback) override;
    void WaitForOnline(const WaitForOnlineCallback& callback) override;
    std::shared_ptr<tavrin::common::Observable<bool>> GetObservableIsOnlineStatus() const override;
    std::shared_ptr<tavrin::common::Observable<std::string>> GetObservableSessionId() const override;
    const std::shared_ptr<tavrin::kovra::Kovra>& GetKovra() const override { return kovra_; }

    // The number of operations still waiting for their outcome.
    size_t GetPendingJobCount() const { return jobQueue_.GetCount(); }
    // The session's online status as it changes, the current one first.
    const ObservablePointer<authentication::OnlineStatus>& GetObservableOnlineStatus() const {
        return onlineStatusObservable_;
    }

    // The "x-playlist" URI (file name ending in m3u8, any case) of the first track that announces one.
    static boost::optional<std::string> TryGetTimeShiftPlaylistFromMediaStream(const MediaStreamPointer& mediaStream);
    static boost::optional<std::string> TryLocateHlsPlaylist(
        const std::shared_ptr<const tavrin::protocol::sdp::ISdpHasLineValue>& mediaSection);
    // The options' own connect options, then publisher capabilities, frame rates and preroll skip.
    static std::vector<std::string> GetRemotePublishConnectOptions(
        const std::shared_ptr<const PublishRemoteOptions>& options);

private:
    // Delivers the outcome of a publication: status, publisher, preview renderer.
    using PublishDelivery =
        std::function<void(const RequestStatus&, const std::shared_ptr<tavrin::express::ExpressPublisher>&,
                           const std::shared_ptr<tavrin::kovra::Renderer>&)>;
    using SubscribeDelivery = SubscribeCallback;
    using PublisherAndStream = std::pair<std::shared_ptr<tavrin::kovra::Publisher>, MediaStreamPointer>;
    using PublisherAndRenderer =
        std::pair<std::shared_ptr<tavrin::express::ExpressPublisher>, std::shared_ptr<tavrin::kovra::Renderer>>;
    using SubscriberAndRenderer =
        std::pair<std::shared_ptr<tavrin::express::ExpressSubscriber>, std::shared_ptr<tavrin::kovra::Renderer>>;
    using StreamAndRenderer = std::pair<MediaStreamPointer, std::shared_ptr<tavrin::kovra::Renderer>>;

    // What every attempt of one public call shares.
    template <typename Delivery>
    struct Call {
        // A call's first attempt: no time-out seen yet.
        Call(uint64_t jobIdValue, Delivery deliverValue, std::function<void()> restartValue)
            : jobId(jobIdValue),
              deliver(std::move(deliverValue)),
              restart(std::move(restartValue)),
              consecutiveTimeouts(std::make_shared<std::atomic<uint32_t>>(0)) {}

        uint64_t jobId;
        // The application's callback behind the job's removal.
        Delivery deliver;
        // A new public call with the same options and callback.
        std::function<void()> restart;
        // Timeouts in a row over the call's attempts: a second one in a row gives up.
        std::shared_ptr<std::atomic<uint32_t>> consecutiveTimeouts;
    };

    // Creates the job and wraps the callback so that the job goes just before it runs.
    template <typename... Args>
    std::pair<std::shared_ptr<Job>, std::function<void(Args...)>> CreateJob(
        const std::function<void(Args...)>& callback);

    ObservablePointer<std::string> GetSessionId() const;
    ObservablePointer<std::shared_ptr<tavrin::kovra::UserMediaStream>> GetUserMediaStream(
        const tavrin::kovra::UserMediaOptions& options) const;
    ObservablePointer<MediaStreamPointer> GetMediaStreamToPublish(
        const std::string& sessionId, const std::shared_ptr<const PublishOptions>& options) const;
    ObservablePointer<std::string> GetPublisherStreamToken(const std::string& sessionId,
                                                           const std::vector<std::string>& capabilities,
                                                           const boost::optional<std::string>& streamToken) const;
    ObservablePointer<std::shared_ptr<tavrin::kovra::Publisher>> PublishMediaStream(
        const std::string& sessionId, const MediaStreamPointer& mediaStream,
        const std::vector<std::string>& capabilities, const std::vector<std::string>& tags,
        const boost::optional<std::string>& streamToken) const;
    ObservablePointer<std::shared_ptr<tavrin::kovra::Publisher>> PublishRemoteStream(
        const std::string& sessionId, const std::shared_ptr<const PublishRemoteOptions>& options,
        const boost::optional<std::string>& streamToken) const;
    ObservablePointer<std::string> GetSubscriberStreamToken(const std::string& sessionId,
                                                            const std::vector<std::string>& capabilities,
                                                            const boost::optional<std::string>& streamId,
                                                            const boost::optional<std::string>& streamToken) const;
    // The subscribed media stream, its time-shift playlist set.
    ObservablePointer<MediaStreamPointer> Subscribe(const std::string& sessionId,
                                                    const std::vector<std::string>& capabilities,
                                                    const boost::optional<std::string>& streamId,
                                                    const boost::optional<std::string>& streamToken) const;
    ObservablePointer<StreamAndRenderer> StartRenderer(
        const MediaStreamPointer& mediaStream, const boost::optional<RenderLayer>& renderLayer,
        const boost::optional<tavrin::kovra::RendererOptions>& rendererOptions) const;
    std::shared_ptr<tavrin::express::ExpressSubscriber> CreateExpressSubscriber(
        const MediaStreamPointer& mediaStream, const std::shared_ptr<IStreamMonitor>& monitor,
        const boost::optional<std::shared_ptr<tavrin::kovra::Renderer>>& renderer) const;

    // One attempt of each operation.
    void Publish(const std::shared_ptr<const tavrin::express::PublishOptions>& options,
                 const Call<PublishDelivery>& call, const std::shared_ptr<Job>& job, const RetryOptions& retryOptions,
                 bool withPreview);
    void PublishRemote(const std::shared_ptr<const tavrin::express::PublishRemoteOptions>& options,
                       const Call<PublishDelivery>& call, const std::shared_ptr<Job>& job,
                       const RetryOptions& retryOptions);
    void Subscribe(const std::shared_ptr<const tavrin::express::SubscribeOptions>& options,
                   const Call<SubscribeDelivery>& call, const std::shared_ptr<Job>& job,
                   const RetryOptions& retryOptions);

    static boost::optional<std::shared_ptr<const tavrin::express::MonitorOptions>> ToPublicMonitorOptions(
        const boost::optional<std::shared_ptr<const MonitorOptions>>& options);
    // The session's publish outcome to the subscriber: 200 with a publisher, else the status (500 for a
    // success without a publisher, which no handle can be made of).
    static tavrin::kovra::Kovra::PublishCallback DeliverPublisherTo(
        const std::shared_ptr<observable::ISubscriber<std::shared_ptr<tavrin::kovra::Publisher>, RequestStatus>>&
            subscriber);

    // Hands a failed attempt's status to its monitor; a second timeout in a row ends the call instead.
    template <typename Delivery>
    static void ReportSetupFailure(const Call<Delivery>& call, const std::shared_ptr<IStreamMonitor>& monitor,
                                   const RequestStatus& status, const std::function<void()>& giveUp);

    // Passed in.
    const std::shared_ptr<const AdminApi> adminApi_;
    const std::shared_ptr<authentication::AuthenticationService> authenticationService_;
    const std::shared_ptr<tavrin::kovra::Kovra> kovra_;
    const std::shared_ptr<SdkContext> sdkContext_;
    const std::shared_ptr<const ExpressStreamMonitorFactory> expressStreamMonitorFactory_;
    const std::shared_ptr<const MonitoredExpressSubscriberFactory> monitoredExpressSubscriberFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    // Taken from the context.
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    // Created here.
    const std::shared_ptr<threading::ThreadsafeDispatcher> callbackDispatcher_;
    const ObservablePointer<authentication::OnlineStatus> onlineStatusObservable_;
    JobQueue jobQueue_;
};

template <typename... Args>
std::pair<std::shared_ptr<Job>, std::function<void(Args...)>> KovraExpress::CreateJob(
    const std::function<void(Args...)>& callback) {
    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    std::shared_ptr<Job> job = jobQueue_.CreateJob();
    const uint64_t id = job->GetId();
    std::function<void(Args...)> wrapped = [weakSelf, id, callback](Args... args) {
        if (const auto self = weakSelf.lock()) {
            self->jobQueue_.Remove(id);
        }
        callback(args...);
    };
    return {std::move(job), std::move(wrapped)};
}

template <typename Delivery>
void KovraExpress::ReportSetupFailure(const Call<Delivery>& call, const std::shared_ptr<IStreamMonitor>& monitor,
                                      const RequestStatus& status, const std::function<void()>& giveUp) {
    if (status == RequestStatus::kTimeout) {
        if (call.consecutiveTimeouts->fetch_add(1) > 0) {
            giveUp();
            return;
        }
    } else {
        call.consecutiveTimeouts->store(0);
    }
    monitor->Report(StreamMonitorMetric::StreamSetupFailed, IStreamMonitor::MetricValue(status));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
