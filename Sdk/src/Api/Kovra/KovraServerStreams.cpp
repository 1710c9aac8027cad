/*
 * Sets up the session's streams: subscriptions, publications of local media and publications of a
 * remote URI. Each operation passes through RunOperation, waits for endpoint discovery and then
 * sends its request to the protocol client. Subscriptions and local publications first build a
 * peer connection and then run an SDP exchange in which the backend makes the offer and this side
 * answers; a remote URI needs one backend response and no connection. A flow object shared by the
 * asynchronous handlers carries the state of one exchange, while the tables of the current start
 * hold weak references to the resulting streams. Handlers hold the session weakly or lock it
 * again, because it may be gone by the time a reply arrives.
 */
#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/KovraServerState.h"
#include "Api/Kovra/OperationCallbacks.h"
#include "Api/Kovra/OperationRegistrations.h"

#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/DefaultAudioMutedRendererFactory.h"
#include "Api/Kovra/IRendererFactory.h"
#include "Api/Kovra/ISdkContext.h"
#include "Api/Kovra/ISdkContextProvider.h"
#include "Api/Kovra/KovraEndpointResolver.h"
#include "Api/Kovra/KovraSessionSecrets.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/MediaStreamWithPeerConnection.h"
#include "Api/Kovra/NullRendererFactory.h"
#include "Api/Kovra/PayloadPipelineObserverManagerBuilderFactory.h"
#include "Api/Kovra/Publisher.h"
#include "Api/Kovra/PublisherWithPeerConnection.h"
#include "Api/Kovra/RemoteUriMediaStream.h"
#include "Api/Kovra/RemoteUriPublisher.h"
#include "Api/Kovra/Renderer.h"
#include "Api/Kovra/RendererFactory.h"
#include "Api/Kovra/RendererServices.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"
#include "Api/Kovra/UserMedia.h"
#include "Api/Kovra/UserMediaStream.h"
#include "Api/Networking/ManagedWebSocket.h"
#include "Api/Networking/SslWebSocket.h"
#include "Api/Protocol/CreateStreamData.h"
#include "Api/Protocol/IProtocol.h"
#include "Api/Protocol/IProtocolFactory.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/Testing/SdkTestingOptionsProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/LogEntry.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/MemoryLogSink.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/OS/IAppPermissions.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/FutureContinuation.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/FutureStatus.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/ISharedFuture.h"
#include "Common/Threading/IUniqueFuture.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Media/ISourceDeviceEnumerator.h"
#include "Media/ISourceDeviceInfo.h"
#include "Media/LatencyMonitorFactory.h"
#include "Media/MediaStreamRenderPipelineFactory.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"
#include "Protocol/Sdp/SdpStringReaderWriter.h"
#include "Protocol/Telemetry/IMutableTelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/ITelemetryEventNotifier.h"
#include "Protocol/Telemetry/ITelemetryMetricObserver.h"
#include "Protocol/Telemetry/TelemetryLogSink.h"
#include "Protocol/Telemetry/TelemetryMetric.h"
#include "Protocol/Telemetry/TelemetryNullEventNotifier.h"
#include "Sdk/Api/Common/ColdObservableProperty.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Api/Kovra/DataQualityInfoBuilderFactory.h"
#include "Sdk/Api/Kovra/FacingModeConverter.h"
#include "Sdk/Api/Kovra/MediaTypeConverter.h"
#include "Sdk/Api/Kovra/SourceDeviceTypeConverter.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/UserMediaStream.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IRtcPeerConnection.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/NonStoppableMediaStreamDecorator.h"
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/RtcConfiguration.h"
#include "Webrtc/RtcIceServer.h"
#include "Webrtc/RtcOfferOptions.h"
#include "Webrtc/RtcSessionDescription.h"
#include "Webrtc/StreamingSourceMapping.h"

#include <boost/algorithm/string/trim.hpp>
#include <boost/regex.hpp>

#include <algorithm>
#include <cctype>
#include <exception>
#include <sstream>
#include <thread>
#include <tuple>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::common::RequestStatus;
using tavrin::kovra::StreamEndedReason;

namespace {

using TelemetryRegistry = tavrin::protocol::telemetry::IMutableTelemetryEventNotifierRegistry;
using TelemetryNotifier = tavrin::protocol::telemetry::ITelemetryEventNotifier;
using MetricObserver = tavrin::protocol::telemetry::ITelemetryMetricObserver;

// The stream's notifier, registered under its id until the stream ends. Without a registry or an id it is
// one that reports nothing and is not registered.
std::shared_ptr<TelemetryNotifier> RegisterStreamTelemetry(const std::shared_ptr<TelemetryRegistry>& registry,
                                                           const std::string& sessionId, const std::string& streamId) {
    // Returning the null notifier instead of a null pointer lets callers chain
    // DecorateWithResource without a check. The session id can be empty here: the callers pass an
    // empty one when they have no protocol client to ask.
    if (!registry || sessionId.empty() || streamId.empty()) {
        return tavrin::protocol::telemetry::TelemetryNullEventNotifier::Instance();
    }
    return registry->CreateStreamTelemetryEventNotifier(sessionId, streamId);
}

// Ends what RegisterStreamTelemetry began. The guard looks at the registry and the stream id but
// not at the session id, so a stream that got the null notifier for want of a session id still has
// its removal sent to the registry.
void RemoveStreamTelemetry(const std::shared_ptr<TelemetryRegistry>& registry, const std::string& streamId) {
    if (registry && !streamId.empty()) {
        registry->RemoveStreamTelemetryEventNotifier(streamId);
    }
}

// The context's metrics of one stream only.
std::shared_ptr<const MetricObserver> StreamMetricObserver(const std::shared_ptr<const MetricObserver>& observer,
                                                           const std::string& streamId) {
    // A null observer stays null, meaning that the stream has no source of metrics.
    if (!observer) {
        return nullptr;
    }
    // The stream id is copied into the predicate, which outlives this call. A metric that names no
    // stream is rejected like one of another stream: for stream "a", metrics of "a" pass, while
    // those of "b" and those without an id do not.
    return observer->Decorate([streamId](const tavrin::protocol::telemetry::TelemetryMetric& metric) {
        return metric.streamId && *metric.streamId == streamId;
    });
}

// Translates the protocol's configuration into the one the peer connection takes. The result is
// never null: without a configuration it is a default-constructed object, so callers can pass it
// straight to UpdateIce.
std::shared_ptr<webrtc::RtcConfiguration> ToWebrtcConfiguration(
    const std::shared_ptr<const api::protocol::RtcConfiguration>& configuration) {
    auto converted = std::make_shared<webrtc::RtcConfiguration>();
    if (!configuration) {
        return converted;
    }
    for (const auto& server : configuration->iceServers) {
        converted->iceServers.push_back(webrtc::RtcIceServer{server.urls, server.username, server.credential});
    }
    // None and Relay keep their meaning; any other value, including one added to the protocol
    // enumeration later, becomes kAll, which does not restrict the candidates.
    switch (configuration->iceTransports) {
        case api::protocol::RtcIceTransportsType::None:
            converted->iceTransports = webrtc::RtcIceTransportsType::kNone;
            break;
        case api::protocol::RtcIceTransportsType::Relay:
            converted->iceTransports = webrtc::RtcIceTransportsType::kRelay;
            break;
        default:
            converted->iceTransports = webrtc::RtcIceTransportsType::kAll;
            break;
    }
    return converted;
}

// Turns an optional error into log text. A null error gives an empty text, so the log line shows
// empty brackets instead of the handler dereferencing null.
std::string Describe(const std::shared_ptr<webrtc::PeerConnectionError>& error) {
    std::ostringstream text;
    if (error) {
        text << *error;
    }
    return text.str();
}

// A latency that was not measured stays absent instead of becoming zero. The create requests and
// the latency observable can therefore tell "unknown" from "very fast".
boost::optional<std::chrono::microseconds> RoundTripTime(const KovraEndpointResolutionResult& resolution) {
    if (resolution.latency) {
        return *resolution.latency;
    }
    return boost::none;
}

// The endpoint's HTTP round-trip time in whole milliseconds, delivered once during the subscription,
// or an observable that only completes when none was measured.
std::shared_ptr<media::ILatencyMonitor::LatencyObservable> KovraServerRoundTripTimeObservable(
    const peer::CommonObjectFactory& common, const boost::optional<std::chrono::microseconds>& roundTripTime) {
    using Milliseconds = std::chrono::milliseconds;
    // The cast truncates towards zero: 84700 microseconds become 84 milliseconds, and 999
    // microseconds become 0. That 0 is still a value and is delivered, unlike an absent
    // measurement.
    const boost::optional<Milliseconds> value =
        roundTripTime ? boost::make_optional(std::chrono::duration_cast<Milliseconds>(*roundTripTime)) : boost::none;
    // Copied out of the common factory, because the lambda below runs at each subscription,
    // possibly after the reference passed in has gone.
    const auto disposables = common.disposableFactory_;
    return common.observableFactory_->CreateObservable<Milliseconds, std::exception>(
        [value, disposables](const std::shared_ptr<observable::ISubscriber<Milliseconds, std::exception>>& target) {
            if (value) {
                target->OnNext(*value);
            }
            // Completion follows in the same call whether or not a value was sent, so a subscriber
            // is not left waiting for a measurement that does not exist.
            target->OnCompleted();
            // Everything was delivered during the subscription, so there is nothing left to cancel
            // and the disposable does nothing.
            return disposables->CreateAnyDisposable([] {});
        });
}

}  // namespace

// Puts a layer between the timed answer and the application's callback. The timed wrapper picks
// the first answer, whether a result, a failure or the time-out; this layer then ends the
// registrations and passes the answer on. Each step of an operation can thus call the returned
// function without knowing whether another step has answered already.
template <typename Object>
KovraServer::StreamAnswer<Object> KovraServer::TimedStreamAnswer(
    const std::shared_ptr<Initialization>& initialization, const std::shared_ptr<OperationRegistrations>& registrations,
    const StreamAnswer<Object>& callback) {
    return OperationCallbacks::TimedOperationAnswer<Object>(
        initialization->callbackDispatcher->GetDispatcher(), initialization->timerFactory, shared_from_this(),
        StreamAnswer<Object>([registrations, callback](const std::shared_ptr<tavrin::kovra::Kovra>& kovra,
                                                       RequestStatus status, const std::shared_ptr<Object>& object) {
            // Null for a remote URI publication, which registers nothing. Otherwise the
            // registrations end before the application hears the answer, so a certificate
            // subscription that is still pending does not go on after a time-out has been
            // reported.
            if (registrations) {
                registrations->End();
            }
            callback(kovra, status, object);
        }));
}

// Puts the checks shared by all stream operations in front of their work. The protocol client is
// checked now, on the calling thread; the session and its initialisation are checked after
// discovery, since either may have changed during the wait.
template <typename Object>
void KovraServer::WhenResolvedAndInitialized(
    const std::shared_ptr<Initialization>& initialization, const StreamAnswer<Object>& answer,
    std::function<void(const std::shared_ptr<KovraServer>&, const KovraEndpointResolutionResult&)>&& work) {
    if (!initialization->protocol) {
        answer(shared_from_this(), RequestStatus::kNotStarted, nullptr);
        return;
    }
    // Discovery may take a while, so the continuation looks the session up again when it runs
    // instead of holding a reference of its own.
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    WhenEndpointResolved(initialization, [weakSelf, initialization, answer,
                                          work = std::move(work)](const KovraEndpointResolutionResult* resolution) {
        const auto alive = weakSelf.lock();
        // The answer needs a session to hand to the callback; with none left, the operation ends
        // silently.
        if (!alive) {
            return;
        }
        // Null means that the API dispatcher could not take the continuation, so this branch may
        // run on another thread. It does nothing but answer.
        if (resolution == nullptr) {
            answer(alive, RequestStatus::kCapacity, nullptr);
            return;
        }
        // Compares against the initialisation the operation began with. After a Shutdown and a new
        // Initialize the session is initialised again, but with a different object, so work meant
        // for the old one is refused.
        if (!alive->IsInitialized(initialization)) {
            answer(alive, RequestStatus::kNotInitialized, nullptr);
            return;
        }
        work(alive, *resolution);
    });
}

// Prepares a builder now and builds the connection once the TLS certificate and RSA key are
// available, on the given dispatcher. The return value is the subscription to that certificate,
// not the connection: the caller must keep it, and disposing of it early abandons the attempt. The
// connection itself arrives through onSuccess, and a certificate error or a failed build arrives
// through onFailure.
std::unique_ptr<disposable::IDisposable> KovraServer::CreatePeerConnection(
    const std::shared_ptr<Initialization>& initialization, const std::shared_ptr<ApiDispatcher>& dispatcher,
    std::function<void(const std::shared_ptr<webrtc::IRtcPeerConnection>&)>&& onSuccess,
    std::function<void(const std::string&)>&& onFailure) const {
    const peer::CommonObjectFactory& common = initialization->Common();
    const std::shared_ptr<webrtc::IRtcPeerConnectionBuilder> builder =
        initialization->sdkContext->GetWebrtcObjectFactory()
            ->GetRtcPeerConnectionBuilderFactory()
            ->CreatePeerConnectionBuilder();
    const auto& mapping = initialization->streamingSourceMapping;
    // An empty pattern means that no mapping was configured, so the regular expression is compiled
    // and handed to the builder only when there is one.
    if (!mapping.PatternToReplace.empty()) {
        builder->WithStreamingSourceMapping(
            webrtc::StreamingSourceMapping{boost::regex(mapping.PatternToReplace), mapping.Replacement});
    }
    builder->WithTimeSeriesBuilderFactory(common.timeSeriesBuilderFactory_);
    uint64_t connectionId = 0;
    builder->WithGeneratedRtcPeerConnectionId(&connectionId);
    builder->WithLocalMediaStreamDecorator(std::make_shared<webrtc::NonStoppableMediaStreamDecorator>(
        common.eventHandlerFactory_, common.disposableFactory_));

    // The certificate handlers run later, so they capture these shared pointers by value. They use
    // neither this session object nor the reference to the common factory taken above.
    const auto timeProvider = common.timeProvider_;
    // Taken before subscribing, so the time logged below covers the wait for the certificate and
    // also the time its notification spends in the dispatcher's queue.
    const auto started = timeProvider->GetSteadyClockTimePoint();
    const auto logger = logger_;
    const std::shared_ptr<ISdkContext> context = initialization->sdkContext;
    // Two handlers need the failure callback, the one for the certificate and the one for errors,
    // so it is shared. The success callback has a single user and is simply moved.
    auto failure = std::make_shared<std::function<void(const std::string&)>>(std::move(onFailure));
    // Take(1) limits this to the first certificate, so the builder builds one connection at most
    // even if the observable issues another value. ObserveOn moves the handlers to the given
    // dispatcher, whichever thread produced the certificate.
    return common.tlsCertificateAndRsaKeyObservable_->Take(1)
        ->ObserveOn(dispatcher->GetDispatcher())
        ->Subscribe(observable::Subscriber<peer::CommonObjectFactory::CertificateAndKey, std::exception>(
            [builder, timeProvider, started, logger, context, onSuccess = std::move(onSuccess),
             failure](const peer::CommonObjectFactory::CertificateAndKey& certificate) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
                    timeProvider->GetSteadyClockTimePoint() - started);
                TAVRIN_LOG(logger, Info) << "It took [" << elapsed.count()
                                         << "us] for TLS Certificate and RSA Key observable to resolve for "
                                            "KovraServer::CreatePeerConnection";
                builder->WithITlsCertificateAndRsaKey(certificate);
                std::shared_ptr<webrtc::IRtcPeerConnection> connection;
                std::string error;
                // The builder reports failure by its result and a text. Returning here ensures
                // that onSuccess does not run after onFailure.
                if (!builder->TryBuildThreadSafeRtcPeerConnection(&connection, &error)) {
                    (*failure)(error);
                    return;
                }
                // Ties the SDK context to the connection: the disposable's lambda holds a
                // reference and gives it up when the connection disposes of it. This is attached
                // before onSuccess, so the receiver already gets a connection that keeps its
                // context alive.
                connection->AddDisposable(
                    context->GetDisposableFactory()->CreateAnyDisposable([held = context]() mutable { held.reset(); }));
                onSuccess(connection);
            },
            [] {},
            [failure](const std::exception& error) {
                // The assertion marks this as unexpected in debug use. The failure callback is
                // still called afterwards, so the operation gets its answer instead of waiting for
                // the time-out.
                std::ostringstream text;
                text << "Error while waiting on Tls Certificate and Rsa Key [" << error.what() << " ]";
                TAVRIN_DEBUG_ASSERT(false, text.str());
                (*failure)(text.str());
            }));
}

// The shared state of one subscription, from the stream set-up to the delivery of its media stream.
class KovraServer::SubscribeFlow : public std::enable_shared_from_this<KovraServer::SubscribeFlow> {
public:
    // Weak, because the flow is held by callbacks of pending requests, and those should not extend
    // the session's life through this field. Fail and Deliver lock it on entry and do nothing once
    // the session is gone.
    std::weak_ptr<KovraServer> session;
    std::shared_ptr<Initialization> initialization;
    std::string streamToken;
    tavrin::kovra::SubscribeOptions options;
    SubscribeCallback callback;
    std::shared_ptr<webrtc::IRtcPeerConnection> connection;
    // Weak as well: a step that needs the client locks it first and treats a null result as a
    // failed subscription.
    std::weak_ptr<api::protocol::IProtocol> protocol;
    // The table of the start under which the subscription began. A reply that comes after a stop
    // and a new start still works on the old table and leaves the entries of the new one alone.
    std::shared_ptr<SubscriberTable> table;
    std::shared_ptr<tavrin::protocol::sdp::SdpStringReaderWriter> sdp;
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<TelemetryRegistry> telemetryRegistry;
    std::shared_ptr<const MetricObserver> metricObserver;
    // The backend session id when the request was sent: the stream's telemetry carries it.
    std::string backendSessionId;
    // Written once, by the stream-created handler, before any step that reads them starts.
    std::string streamId;
    std::shared_ptr<TelemetryNotifier> streamTelemetry;
    // Half the endpoint's round-trip time, the one source of the media stream's latency.
    std::shared_ptr<media::ILatencyMonitor> latencyMonitor;
    // Shared by Fail and Deliver, whose answers may race on different threads. The first to enter
    // gives the answer, and a second call has no further effect inside the guarded block.
    std::once_flag completion;
    // Guards addStreamRegistration, which SubscribeTask assigns while the handler being registered
    // may already be running on another thread.
    std::mutex registrationMutex;
    std::unique_ptr<disposable::IDisposable> addStreamRegistration;

    // The registration is moved out under the lock and disposed of after the lock is released, so
    // the disposal does not run with the mutex held. A second call finds null and does nothing.
    void DropRegistration() {
        std::unique_ptr<disposable::IDisposable> registration;
        {
            std::lock_guard<std::mutex> lock(registrationMutex);
            registration = std::move(addStreamRegistration);
        }
        registration.reset();
    }

    // Ends the subscription with an error, once. The table entry and the telemetry go first, then
    // the application is answered, and the add-stream registration and the connection are released
    // last. After a delivery the guarded block is spent, so a late error does not take the
    // connection away from a subscriber that is already in use.
    void Fail(RequestStatus status) {
        const auto alive = session.lock();
        if (!alive) {
            return;
        }
        std::call_once(completion, [&] {
            TAVRIN_LOG(logger, Warn) << "Failed to subscribe to stream [" << streamId << "] with status ["
                                     << api::common::RequestStatusHelper::ToString(status) << "]";
            // The id is empty until the backend has created the stream. Before that there is
            // neither telemetry nor a table entry to remove, as when the create request itself is
            // refused.
            if (!streamId.empty()) {
                table->RemoveMapping(streamId);
                alive->UpdateIdleStatus();
                RemoveStreamTelemetry(telemetryRegistry, streamId);
            }
            callback(alive, status, nullptr);
            DropRegistration();
            ReleaseConnection();
        });
    }

    // A subscription that failed releases its connection; a delivered one leaves it to the subscriber.
    void ReleaseConnection() {
        if (connection) {
            connection->Cleanup();
        }
    }

    // Turns the remote WebRTC stream into the object the application receives. It runs from the
    // connection's add-stream handler, separately from the SDP steps, and it is the one place
    // where a subscription succeeds: the stream is wrapped, joined with its connection, given a
    // stop handler, entered in the table and then handed over.
    void Deliver(const std::shared_ptr<webrtc::IMediaStream>& remote) {
        const auto alive = session.lock();
        if (!alive) {
            return;
        }
        // The add-stream handler is registered before the create request is sent, so the order of
        // events is checked here instead of assumed. Without an id the stream could neither be
        // entered in the table nor be destroyed on the backend.
        if (streamId.empty()) {
            TAVRIN_LOG(logger, Error) << "A valid stream id should be set when the remote stream arrives";
            Fail(RequestStatus::kFailed);
            return;
        }
        // Checked before anything is built for the application. The log line carries the mask and
        // not the token.
        if (!KovraSessionSecrets::IsDecodableStreamToken(streamToken)) {
            TAVRIN_LOG(logger, Warn) << "Unable to parse stream token [" << KovraSessionSecrets::kMask << "]";
            Fail(RequestStatus::kBadRequest);
            return;
        }
        const peer::CommonObjectFactory& common = initialization->Common();
        // streamTelemetry is used without a null check. The created handler sets it before
        // streamId, and the id was found to be set above, so the notifier is there too.
        const auto media = MediaStream::CreateMediaStream(
            remote, options.OriginStreamId, common.disposableFactory_, initialization->rendererFactory,
            initialization->nullRendererFactory, streamTelemetry->DecorateWithResource("download"),
            StreamMetricObserver(metricObserver, streamId), latencyMonitor, common.eventHandlerFactory_,
            initialization->timerFactory, initialization->sdkContext->GetBitRateOverridePublisherFactory(), logger);
        // From here on the subscriber stands for both the media stream and its connection, which
        // is why Deliver, unlike Fail, does not clean the connection up.
        const auto subscriber =
            std::make_shared<MediaStreamWithPeerConnection>(connection, common.eventHandlerFactory_);
        subscriber->Adopt(media);
        // The stop handler lives with the subscriber, possibly for a long time. It therefore
        // copies the few values it needs; capturing the flow would keep the initialisation, the
        // options and the rest of the set-up state alive for just as long.
        const std::weak_ptr<api::protocol::IProtocol> weakProtocol = protocol;
        const std::string id = streamId;
        const auto log = logger;
        const auto registry = telemetryRegistry;
        // The registration is given to the subscriber itself, so the handler stays registered
        // until the subscriber disposes of it and nobody else has to keep track of it.
        subscriber->AddDisposable(subscriber->RegisterStopEventHandler(
            [weakProtocol, id, log, registry](const std::shared_ptr<IActiveSubscriber>&, const std::string& reason) {
                // Whether or not the backend can still be told, the stream's telemetry ends here.
                RemoveStreamTelemetry(registry, id);
                const auto client = weakProtocol.lock();
                if (!client) {
                    return true;
                }
                // The reply is used for logging alone. A publisher is ended by the reply to its
                // destroy request, but a subscriber does not wait for the backend here.
                client->DestroyStream(id, reason,
                                      [id, reason, log](const api::protocol::RequestStatus& outcome,
                                                        const std::string& word, const std::string&) {
                                          if (outcome == api::protocol::RequestStatus::Ok) {
                                              TAVRIN_LOG(log, Info) << "[View] Destroyed stream [" << id
                                                                    << "] with reason [" << reason << "]";
                                          } else {
                                              TAVRIN_LOG(log, Warn)
                                                  << "[View] Failed to destroy stream [" << id << "] with reason ["
                                                  << reason << "] with status [" << word << "]";
                                          }
                                      });
                return true;
            }));
        // The entry is weak, so the table does not keep the subscriber alive; once this method
        // returns, that is up to whoever received it. It is inserted before the answer, so the
        // session can already find the stream when the application's callback runs.
        table->Insert(streamId, std::weak_ptr<IActiveSubscriber>(subscriber));
        alive->UpdateIdleStatus();
        std::call_once(completion, [&] {
            // The answer goes out first. The registration is then dropped because it has served
            // its purpose, while the connection stays with the subscriber.
            callback(alive, RequestStatus::kOk, subscriber);
            DropRegistration();
        });
    }
};

// Checks and queues the request; the work itself is in SubscribeTask. The session must be started,
// since the task needs the tables of that start.
void KovraServer::Subscribe(const std::string& streamToken, const SubscribeCallback& callback,
                            const tavrin::kovra::SubscribeOptions& options) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    // Surrounding white space is removed, as a token read from a file or a text field may carry
    // it: " abc\n" is sent as "abc".
    const std::string token = boost::algorithm::trim_copy(streamToken);
    RunOperation(
        "Subscribe",
        "virtual void tavrin::sdk::api::kovra::KovraServer::Subscribe(const std::string &, const "
        "tavrin::kovra::Kovra::SubscribeCallback &, const tavrin::kovra::SubscribeOptions &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [self, callback](RequestStatus status) { callback(self, status, nullptr); },
        [token, callback, options](const std::shared_ptr<KovraServer>& server,
                                   const std::shared_ptr<Initialization>& initialization,
                                   const std::shared_ptr<StartState>& start) {
            server->SubscribeTask(initialization, start, token, callback, options);
        });
}

// Runs on the API dispatcher and chains the whole subscription: discovery, peer connection,
// downloader request, remote offer, local answer, the backend's acknowledgement and the local
// description. Each step starts from the callback of the one before and ends in flow->Fail on
// error. Success is not reported at the end of this chain but by Deliver, when the connection
// raises the remote stream.
void KovraServer::SubscribeTask(const std::shared_ptr<Initialization>& initialization,
                                const std::shared_ptr<StartState>& start, const std::string& streamToken,
                                const SubscribeCallback& callback, const tavrin::kovra::SubscribeOptions& options) {
    // Shared by the answer and the connection step: the step adds its certificate subscription,
    // and the first answer ends it. If the time-out fires while the certificate is still pending,
    // that wait is given up.
    const auto registrations = std::make_shared<OperationRegistrations>();
    const SubscribeCallback wrapped =
        TimedStreamAnswer<tavrin::kovra::MediaStream>(initialization, registrations, callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    WhenResolvedAndInitialized<tavrin::kovra::MediaStream>(
        initialization, wrapped,
        [weakSelf, initialization, start, streamToken, options, wrapped, registrations](
            const std::shared_ptr<KovraServer>& alive, const KovraEndpointResolutionResult& resolution) {
            // Copied now, because the connection handler runs later, when the reference to the
            // resolution may no longer be valid.
            const auto roundTripTime = RoundTripTime(resolution);
            const auto logger = alive->logger_;
            registrations->Add(alive->CreatePeerConnection(
                initialization, initialization->apiDispatcher,
                [weakSelf, initialization, start, streamToken, options, wrapped,
                 roundTripTime](const std::shared_ptr<webrtc::IRtcPeerConnection>& connection) {
                    // The certificate may arrive after the session has gone. Nothing has been sent
                    // to the backend at this point, so returning leaves no stream behind there.
                    const auto session = weakSelf.lock();
                    if (!session) {
                        return;
                    }
                    auto flow = std::make_shared<SubscribeFlow>();
                    flow->session = session;
                    flow->initialization = initialization;
                    flow->streamToken = streamToken;
                    flow->options = options;
                    // This is the timed wrapper and not the application's own callback, so an
                    // answer from the flow that comes after the time-out is dropped there.
                    flow->callback = wrapped;
                    flow->connection = connection;
                    flow->protocol = initialization->protocol;
                    flow->table = start->subscribers;
                    flow->sdp = initialization->sdkContext->GetSdpObjectFactory()->GetSdpStringReaderWriter();
                    flow->logger = session->logger_;
                    flow->telemetryRegistry = initialization->services.telemetryEventNotifierRegistry;
                    flow->metricObserver = initialization->services.telemetryMetricObserver;
                    // Read before the request is sent, so the telemetry carries the session under
                    // which the stream was asked for. An empty id leads to the null notifier in
                    // RegisterStreamTelemetry.
                    flow->backendSessionId = initialization->protocol ? initialization->protocol->GetSessionId() : "";
                    // The monitor is fed from the endpoint's measured round trip. When none was
                    // measured the observable just completes, and the monitor receives no value.
                    flow->latencyMonitor =
                        initialization->sdkContext->GetMediaObjectFactory()
                            ->latencyMonitorFactory_->CreateRoundTripTimeLatencyMonitor(
                                KovraServerRoundTripTimeObservable(initialization->Common(), roundTripTime));
                    // The flow owns the connection and the connection keeps this handler, so a
                    // strong capture would form a cycle that frees neither. While the exchange is
                    // under way, the callbacks passed along below hold the flow strongly and keep
                    // it alive.
                    const std::weak_ptr<SubscribeFlow> weakFlow = flow;
                    {
                        // The remote stream could arrive on another thread before the assignment
                        // is complete. Holding the mutex makes DropRegistration wait, so it finds
                        // the finished registration and not an empty field.
                        std::lock_guard<std::mutex> lock(flow->registrationMutex);
                        flow->addStreamRegistration = connection->RegisterOnAddStreamHandler(
                            [weakFlow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                       const std::shared_ptr<webrtc::IMediaStream>& remote) {
                                if (const auto current = weakFlow.lock()) {
                                    TAVRIN_LOG(current->logger, Info) << "[View] Got remote media stream.";
                                    current->Deliver(remote);
                                }
                                return true;
                            });
                    }
                    // Without a notifier the value-initialised network type is sent, so the
                    // request still goes out.
                    const auto& notifier = initialization->services.applicationStatusChangeNotifier;
                    const network::NetworkConnectionType networkType =
                        notifier ? notifier->GetCurrentNetworkConnectionType() : network::NetworkConnectionType();
                    // Handles the reply to the create request. It fills in the fields that later
                    // steps read, and it does not answer on success, because the SDP exchange is
                    // still to come.
                    const auto created = [flow](const api::protocol::RequestStatus& outcome, const std::string& word,
                                                const api::protocol::CreateStreamData& data) {
                        if (outcome != api::protocol::RequestStatus::Ok) {
                            flow->Fail(api::common::RequestStatusHelper::FromString(word));
                            return;
                        }
                        // Success without an id counts as a failure: the answer, the table and the
                        // later destroy request all refer to the stream by its id.
                        if (!data.streamId || data.streamId->empty()) {
                            TAVRIN_LOG(flow->logger, Error) << "Response is expected to contain a stream ID";
                            flow->Fail(RequestStatus::kFailed);
                            return;
                        }
                        // The order matters. The telemetry notifier is stored before the id,
                        // because Deliver takes a non-empty id as the sign that the notifier is
                        // there.
                        flow->streamTelemetry =
                            RegisterStreamTelemetry(flow->telemetryRegistry, flow->backendSessionId, *data.streamId);
                        // The ICE servers come with this reply, after the connection was built, so
                        // they have to be applied to an existing connection.
                        flow->connection->UpdateIce(ToWebrtcConfiguration(data.rtcConfiguration));
                        flow->streamId = *data.streamId;
                        TAVRIN_LOG(flow->logger, Info)
                            << "[View] Created downloader stream [" << flow->streamId << "], data [" << data << "].";
                    };
                    // Handles the SDP offer made by the backend. This side creates no offer of its
                    // own: it sets the backend's as the remote description and builds an answer to
                    // it.
                    const auto offered = [flow](const api::protocol::RequestStatus& outcome, const std::string& word,
                                                const std::string& offer) {
                        if (outcome != api::protocol::RequestStatus::Ok) {
                            TAVRIN_LOG(flow->logger, Warn)
                                << "[View] Create offer SDP failed with reason [" << word << "]";
                            flow->Fail(api::common::RequestStatusHelper::FromString(word));
                            return;
                        }
                        // The offer carries ICE passwords, so they are masked even in debug
                        // output.
                        TAVRIN_LOG(flow->logger, Debug)
                            << "[View] Remote Offer SDP [" << KovraSessionSecrets::MaskIcePasswords(offer) << "]";
                        auto description = std::make_shared<webrtc::RtcSessionDescription>();
                        if (!flow->sdp->TryFromString(offer, &description->sdp)) {
                            TAVRIN_LOG(flow->logger, Warn) << "[View] Failed to parse offer description.";
                            flow->Fail(RequestStatus::kFailed);
                            return;
                        }
                        // Parsing fills in the SDP body alone; whether it is an offer or an answer
                        // has to be set separately.
                        description->type = webrtc::RtcSdpType::kOffer;
                        flow->connection->SetRemoteDescription(
                            description,
                            [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>& remoteSet) {
                                // A subscriber asks to receive both audio and video. The
                                // publishing counterpart sets both values to 0.
                                auto answerOptions = std::make_shared<webrtc::RtcOfferOptions>();
                                answerOptions->offerToReceiveVideo = 1;
                                answerOptions->offerToReceiveAudio = 1;
                                remoteSet->CreateAnswer(
                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>& answering,
                                           const std::shared_ptr<webrtc::RtcSessionDescription>& answer) {
                                        // Four conditions share one outcome here: the client has
                                        // gone, there is no answer, the answer has no SDP, or the
                                        // SDP cannot be written as text. In each case there is
                                        // nothing to send, and the subscription fails with
                                        // kFailed.
                                        const auto client = flow->protocol.lock();
                                        std::string text;
                                        if (!client || !answer || !answer->sdp ||
                                            !flow->sdp->TryToString(*answer->sdp, &text)) {
                                            flow->Fail(RequestStatus::kFailed);
                                            return;
                                        }
                                        // The answer goes to the backend before it is set locally,
                                        // because the backend returns the text that is to be used.
                                        // Capturing the connection keeps it alive until that reply
                                        // arrives.
                                        client->SetAnswerDescription(
                                            flow->streamId, text,
                                            [flow, answering](const api::protocol::RequestStatus& acknowledged,
                                                              const std::string& status, const std::string& returned) {
                                                if (acknowledged != api::protocol::RequestStatus::Ok) {
                                                    TAVRIN_LOG(flow->logger, Warn)
                                                        << "[View] Failed to get answer description.";
                                                    flow->Fail(api::common::RequestStatusHelper::FromString(status));
                                                    return;
                                                }
                                                TAVRIN_LOG(flow->logger, Info)
                                                    << "[View] Set answer description: Answer SDP ["
                                                    << KovraSessionSecrets::MaskIcePasswords(returned) << "]";
                                                auto local = std::make_shared<webrtc::RtcSessionDescription>();
                                                // The returned text is parsed anew instead of
                                                // reusing the answer created above, since the
                                                // backend may have changed it and both ends must
                                                // work from the same description.
                                                if (!flow->sdp->TryFromString(returned, &local->sdp)) {
                                                    TAVRIN_LOG(flow->logger, Warn)
                                                        << "[View] Failed to parse answer description.";
                                                    flow->Fail(RequestStatus::kFailed);
                                                    return;
                                                }
                                                local->type = webrtc::RtcSdpType::kAnswer;
                                                // Success is just logged here. The application's
                                                // answer comes from Deliver, which depends on the
                                                // remote stream and not on this step.
                                                answering->SetLocalDescription(
                                                    local,
                                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&) {
                                                        TAVRIN_LOG(flow->logger, Info)
                                                            << "[View] Set answer description.";
                                                    },
                                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                                           const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                                        TAVRIN_LOG(flow->logger, Warn)
                                                            << "[View] Failed to set answer description with ["
                                                            << Describe(error) << "]";
                                                        // The remote stream may have been delivered before
                                                        // this error arrives. In that case the completion
                                                        // flag is already used, and the call changes nothing
                                                        // for the application.
                                                        flow->Fail(RequestStatus::kFailed);
                                                    });
                                            });
                                    },
                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                           const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                        TAVRIN_LOG(flow->logger, Info)
                                            << "[View] Failed to create answer with [" << Describe(error) << "]";
                                        flow->Fail(RequestStatus::kFailed);
                                    },
                                    answerOptions);
                            },
                            [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                   const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                TAVRIN_LOG(flow->logger, Info)
                                    << "[View] Failed to set remote description with [" << Describe(error) << "]";
                                flow->Fail(RequestStatus::kFailed);
                            });
                    };
                    const auto client = initialization->protocol;
                    // Both handlers go out with one request: created receives the reply with the
                    // stream data and offered receives the SDP. They hold the flow strongly, and
                    // so keep it alive while the client keeps them.
                    client->CreateDownloader(streamToken, networkType, roundTripTime, created, offered, options);
                },
                [weakSelf, wrapped, logger](const std::string& error) {
                    // No flow exists yet and there is no connection to clean up, so the timed
                    // answer is called directly. A certificate error and a failed build both end
                    // here, as kBadRequest.
                    TAVRIN_LOG(logger, Warn) << "[View] Unable to create peer connection with error [" << error << "]";
                    if (const auto session = weakSelf.lock()) {
                        wrapped(session, RequestStatus::kBadRequest, nullptr);
                    }
                }));
        });
}

namespace {

// What a publisher calls when it is stopped: it leaves the table, and the backend is asked to destroy its
// stream; the reply ends the publisher, with the stop reason or, for remote URIs, with none.
Publisher::StopPublisherCallback MakePublisherStop(const std::weak_ptr<const KovraServer>& weakSession,
                                                   const std::shared_ptr<KovraServer::PublisherTable>& table,
                                                   const std::weak_ptr<api::protocol::IProtocol>& weakProtocol,
                                                   const std::shared_ptr<TelemetryRegistry>& telemetryRegistry,
                                                   const std::shared_ptr<logging::Logger>& logger, bool endWithReason,
                                                   std::function<void()> updateIdleStatus) {
    // The publisher is passed in as an argument and is not captured, so a publisher that stores
    // this callback does not hold itself alive. The idle update comes in as a function because
    // UpdateIdleStatus is private to the session, and this free function cannot call it.
    return [weakSession, table, weakProtocol, telemetryRegistry, logger, endWithReason, updateIdleStatus](
               const std::shared_ptr<Publisher>& publisher, const std::string& reason) {
        // With the session gone there is no idle status to update, so the callback returns before
        // it touches the table.
        if (!weakSession.lock()) {
            return;
        }
        const std::string streamId = publisher->GetStreamId();
        // The entry goes before the idle update, so that the update runs against the new contents
        // of the table. The other places here that change a table keep the same order.
        table->RemoveMapping(streamId);
        updateIdleStatus();
        RemoveStreamTelemetry(telemetryRegistry, streamId);
        const auto client = weakProtocol.lock();
        if (!client) {
            return;
        }
        // Weak, so a destroy request that is still pending does not keep the publisher alive. If
        // it has gone by the time of the reply, there is nobody left to end.
        const std::weak_ptr<Publisher> weakPublisher = publisher;
        client->DestroyStream(
            streamId, reason,
            [logger, weakPublisher, streamId, reason, endWithReason](const api::protocol::RequestStatus& outcome,
                                                                     const std::string& word, const std::string&) {
                if (outcome == api::protocol::RequestStatus::Ok) {
                    TAVRIN_LOG(logger, Info) << "[Publish] Destroyed stream [" << streamId << "]";
                } else {
                    TAVRIN_LOG(logger, Warn)
                        << "[Publish] Failed to destroy stream [" << streamId << "] for reason [" << word << "]";
                }
                // The publisher is ended whether or not the backend managed to destroy the stream,
                // so a refused request does not leave it open on this side. With endWithReason
                // set, a stop for "ended" ends it with "ended"; otherwise it receives an empty
                // reason.
                if (const auto alive = weakPublisher.lock()) {
                    alive->End(endWithReason ? reason : std::string());
                }
            });
    };
}

// Gives each publisher a queue of its own, named after its stream: stream "s1" gets "Publisher
// s1". The queue has room for 100 entries and uses the Fail overflow policy. It is wrapped for use
// from several threads first and made waitable last.
std::shared_ptr<Publisher::Dispatcher> MakePublisherDispatcher(const peer::CommonObjectFactory& common,
                                                               const std::string& streamId) {
    const auto dispatcher = common.dispatcherFactory_->CreateProducerConsumerBasedDispatcher(
        KovraServer::kDispatcherCapacity, "Publisher " + streamId, threading::ProducerConsumerOverflowPolicy::Fail,
        false);
    return common.dispatcherFactory_->CreateWaitableDispatcher(
        common.dispatcherFactory_->EnsureThreadSafety(dispatcher));
}

// An exact, case-sensitive match, so "Detached" does not count. Callers pass the options from the
// backend's reply and not those of the request, which leaves the decision to the backend.
bool IsDetached(const std::vector<std::string>& options) {
    return std::find(options.begin(), options.end(), "detached") != options.end();
}

using PublishCallback = tavrin::kovra::Kovra::PublishCallback;

}  // namespace

// The shared state of one local publication.
class KovraServer::PublishFlow {
public:
    // Weak for the same reason as in SubscribeFlow: replies that are still pending hold the flow,
    // and this field should not make them hold the session.
    std::weak_ptr<KovraServer> session;
    std::shared_ptr<Initialization> initialization;
    // The timed answer. This flow has no completion flag of its own and relies on the wrapper to
    // let just the first answer through, so several failing steps may call it.
    PublishCallback callback;
    std::shared_ptr<webrtc::IRtcPeerConnection> connection;
    // Created together with the connection, before the backend has given the stream an id. It
    // stands for a real publisher only after Adopt, so adopted must be checked before its stream
    // id is used.
    std::shared_ptr<PublisherWithPeerConnection> handle;
    std::weak_ptr<api::protocol::IProtocol> protocol;
    // The publishers of the start this publication belongs to; a late reply does not reach the
    // table of a later start.
    std::shared_ptr<PublisherTable> table;
    std::shared_ptr<tavrin::kovra::MediaStream> mediaStream;
    std::shared_ptr<tavrin::protocol::sdp::SdpStringReaderWriter> sdp;
    std::shared_ptr<logging::Logger> logger;
    std::shared_ptr<TelemetryRegistry> telemetryRegistry;
    // The backend session id when the publication went ahead: the stream's telemetry carries it.
    std::string backendSessionId;
    // Set by the created handler once the handle has its publisher, and read by the later steps
    // and by Fail. It is atomic because those callbacks may run on different threads.
    std::atomic<bool> adopted{false};

    // Ends the publication with an error. What there is to undo depends on how far it got: after
    // adoption the telemetry and the publisher are ended with the given reason; before it there is
    // no stream, and endReason is not used. The answer, the idle update and the release of the
    // connection follow in both cases.
    void Fail(RequestStatus status, const std::string& endReason) {
        const auto alive = session.lock();
        if (!alive) {
            return;
        }
        if (adopted) {
            // Ending is not stopping: the stream's telemetry ends here instead.
            RemoveStreamTelemetry(telemetryRegistry, handle->GetStreamId());
            handle->End(endReason);
        }
        callback(alive, status, nullptr);
        alive->UpdateIdleStatus();
        ReleaseConnection();
    }

    // A publication that failed releases its connection, through its handle once that stands for a publisher.
    void ReleaseConnection() {
        if (adopted) {
            handle->EnsureCleanup();
        } else if (connection) {
            connection->Cleanup();
        }
    }
};

// Queues the publication of a local media stream; PublishTask does the work. The lambda's copy of
// the stream pointer keeps the stream alive while the task waits in the queue.
void KovraServer::Publish(const std::string& streamToken,
                          const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStreamToPublish,
                          const PublishCallback& callback, const std::vector<std::string>& tags) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const std::string token = boost::algorithm::trim_copy(streamToken);
    RunOperation(
        "Publish",
        "virtual void tavrin::sdk::api::kovra::KovraServer::Publish(const std::string &, const "
        "std::shared_ptr<tavrin::kovra::MediaStream> &, const tavrin::kovra::Kovra::PublishCallback &, const "
        "std::vector<std::string> &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [self, callback](RequestStatus status) { callback(self, status, nullptr); },
        [token, mediaStreamToPublish, callback, tags](const std::shared_ptr<KovraServer>& server,
                                                      const std::shared_ptr<Initialization>& initialization,
                                                      const std::shared_ptr<StartState>& start) {
            server->PublishTask(initialization, start, token, mediaStreamToPublish, callback, tags);
        });
}

// Runs the same chain as SubscribeTask with the roles of the media reversed. The local stream is
// attached to the connection before the request is sent, and success is reported at the last step,
// once the local description is set, because no remote stream will arrive to signal it.
void KovraServer::PublishTask(const std::shared_ptr<Initialization>& initialization,
                              const std::shared_ptr<StartState>& start, const std::string& streamToken,
                              const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
                              const PublishCallback& callback, const std::vector<std::string>& tags) {
    // Holds the pending certificate subscription until the first answer ends it, as in
    // SubscribeTask.
    const auto registrations = std::make_shared<OperationRegistrations>();
    const PublishCallback wrapped =
        TimedStreamAnswer<tavrin::kovra::Publisher>(initialization, registrations, callback);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    WhenResolvedAndInitialized<tavrin::kovra::Publisher>(
        initialization, wrapped,
        [weakSelf, initialization, start, streamToken, mediaStream, tags, wrapped, registrations](
            const std::shared_ptr<KovraServer>& alive, const KovraEndpointResolutionResult& resolution) {
            const auto roundTripTime = RoundTripTime(resolution);
            const auto logger = alive->logger_;
            registrations->Add(alive->CreatePeerConnection(
                initialization, initialization->apiDispatcher,
                [weakSelf, initialization, start, streamToken, mediaStream, tags, wrapped,
                 roundTripTime](const std::shared_ptr<webrtc::IRtcPeerConnection>& connection) {
                    const auto session = weakSelf.lock();
                    if (!session) {
                        return;
                    }
                    auto flow = std::make_shared<PublishFlow>();
                    flow->session = session;
                    flow->initialization = initialization;
                    flow->callback = wrapped;
                    flow->connection = connection;
                    flow->handle = std::make_shared<PublisherWithPeerConnection>(connection);
                    flow->protocol = initialization->protocol;
                    flow->table = start->publishers;
                    flow->mediaStream = mediaStream;
                    flow->sdp = initialization->sdkContext->GetSdpObjectFactory()->GetSdpStringReaderWriter();
                    flow->logger = session->logger_;
                    flow->telemetryRegistry = initialization->services.telemetryEventNotifierRegistry;
                    flow->backendSessionId = initialization->protocol ? initialization->protocol->GetSessionId() : "";

                    // The application may hold its stream inside decorators. They are removed
                    // first, because only the SDK's own MediaStream type gives access to the
                    // WebRTC stream underneath.
                    const auto own = std::dynamic_pointer_cast<MediaStream>(
                        TransparentDecoratorHelper::Unwrap<tavrin::kovra::MediaStream>(mediaStream));
                    if (!own) {
                        // Nothing has been requested from the backend yet, so it is enough to
                        // answer kBadRequest and clean up the connection built for this call. The
                        // handle has not adopted a publisher, so the connection is cleaned up
                        // directly.
                        TAVRIN_LOG(flow->logger, Warn) << "[Publish] Invalid media stream";
                        wrapped(session, RequestStatus::kBadRequest, nullptr);
                        flow->ReleaseConnection();
                        return;
                    }
                    // The stream must be on the connection before the answer is created, because
                    // the answer describes the media that this side is going to send.
                    if (const auto webrtcStream = own->GetWebrtcMediaStream()) {
                        connection->AddStream(webrtcStream);
                    } else {
                        TAVRIN_DEBUG_ASSERT(false, "[Publish] Unable to obtain WebRTC media stream, streamToken ["
                                                       << KovraSessionSecrets::kMask << "]");
                    }
                    const auto& notifier = initialization->services.applicationStatusChangeNotifier;
                    const network::NetworkConnectionType networkType =
                        notifier ? notifier->GetCurrentNetworkConnectionType() : network::NetworkConnectionType();
                    const std::weak_ptr<const KovraServer> weakSession = session;
                    // Handles the reply to the create request. On success it builds the publisher
                    // and turns the prepared handle into a working one; the application still gets
                    // no answer until the SDP exchange is complete.
                    const auto created = [flow, weakSession](const api::protocol::RequestStatus& outcome,
                                                             const std::string& word,
                                                             const api::protocol::CreateStreamData& data) {
                        const auto alive = flow->session.lock();
                        if (!alive) {
                            return;
                        }
                        if (outcome != api::protocol::RequestStatus::Ok) {
                            TAVRIN_LOG(flow->logger, Warn)
                                << "[Publish] Create uploader failed with reason [" << word << "]";
                            // The end reason reaches a publisher only after adoption. At this
                            // point there is none, so the status is all that takes effect.
                            flow->Fail(api::common::RequestStatusHelper::FromString(word), "server-error");
                            return;
                        }
                        if (!data.streamId || data.streamId->empty()) {
                            TAVRIN_LOG(flow->logger, Error)
                                << "Response [" << data << "] is supposed to contain a stream ID";
                            flow->Fail(RequestStatus::kFailed, "error");
                            return;
                        }
                        // Only the registry keeps the stream's notifier, until the publisher is stopped.
                        RegisterStreamTelemetry(flow->telemetryRegistry, flow->backendSessionId, *data.streamId)
                            ->DecorateWithResource("upload");
                        // Applied here because the ICE servers are known only from this reply,
                        // while the connection had to exist before the request.
                        flow->connection->UpdateIce(ToWebrtcConfiguration(data.rtcConfiguration));
                        const peer::CommonObjectFactory& common = flow->initialization->Common();
                        // The stop callback stays with the publisher, which the application may
                        // keep longer than the session, so it gets a weak reference to look the
                        // session up with.
                        const std::weak_ptr<KovraServer> weakServer = alive;
                        const auto publisher = Publisher::CreatePublisher(
                            flow->initialization->dataQualityNotifierBuilderFactory,
                            MakePublisherDispatcher(common, *data.streamId), *data.streamId, flow->mediaStream,
                            MakePublisherStop(weakSession, flow->table, flow->protocol, flow->telemetryRegistry,
                                              flow->logger, true,
                                              [weakServer] {
                                                  if (const auto server = weakServer.lock()) {
                                                      server->UpdateIdleStatus();
                                                  }
                                              }),
                            common.disposableFactory_, flow->logger);
                        // Adopt comes before the flag. A step that reads adopted as true may use
                        // the stream id, End and EnsureCleanup straight away, so the handle has to
                        // be complete by then.
                        flow->handle->Adopt(publisher, IsDetached(data.options));
                        flow->adopted = true;
                        TAVRIN_LOG(flow->logger, Info) << "[Publish] Created uploader stream [" << data << "].";
                        // The table holds the handle weakly. The flow keeps it alive for the rest
                        // of the exchange, and after the answer that is up to the application.
                        flow->table->Insert(*data.streamId, std::weak_ptr<IActivePublisher>(flow->handle));
                        alive->UpdateIdleStatus();
                    };
                    // Handles the backend's SDP offer, as in the subscription. By this step a
                    // publisher normally exists, so a failure from here on also ends it, with the
                    // reason given beside the status.
                    const auto offered = [flow](const api::protocol::RequestStatus& outcome, const std::string& word,
                                                const std::string& offer) {
                        if (outcome != api::protocol::RequestStatus::Ok) {
                            TAVRIN_LOG(flow->logger, Warn)
                                << "[Publish] Create offer SDP failed with reason [" << word << "]";
                            flow->Fail(api::common::RequestStatusHelper::FromString(word), "server-error");
                            return;
                        }
                        TAVRIN_LOG(flow->logger, Debug)
                            << "[Publish] Remote offer SDP [" << KovraSessionSecrets::MaskIcePasswords(offer) << "]";
                        auto description = std::make_shared<webrtc::RtcSessionDescription>();
                        if (!flow->sdp->TryFromString(offer, &description->sdp)) {
                            TAVRIN_LOG(flow->logger, Warn) << "[Publish] Failed to parse offer description.";
                            flow->Fail(RequestStatus::kFailed, "error");
                            return;
                        }
                        description->type = webrtc::RtcSdpType::kOffer;
                        flow->connection->SetRemoteDescription(
                            description,
                            [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>& remoteSet) {
                                auto answerOptions = std::make_shared<webrtc::RtcOfferOptions>();
                                // A publisher sends and does not receive, so the answer asks for
                                // neither audio nor video from the other side.
                                answerOptions->offerToReceiveVideo = 0;
                                answerOptions->offerToReceiveAudio = 0;
                                remoteSet->CreateAnswer(
                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>& answering,
                                           const std::shared_ptr<webrtc::RtcSessionDescription>& answer) {
                                        const auto client = flow->protocol.lock();
                                        // Checked separately from the SDP below so that the
                                        // publisher ends with a reason of its own, although the
                                        // application sees kFailed in both cases.
                                        if (!client) {
                                            flow->Fail(RequestStatus::kFailed, "no Protocol");
                                            return;
                                        }
                                        std::string text;
                                        // No answer, an answer without SDP and SDP that cannot be
                                        // written as text are treated alike: there is nothing to
                                        // send to the backend.
                                        if (!answer || !answer->sdp || !flow->sdp->TryToString(*answer->sdp, &text)) {
                                            flow->Fail(RequestStatus::kFailed, "error");
                                            return;
                                        }
                                        // The id comes from the adopted publisher, as this flow
                                        // keeps no copy. Here too the backend sees the answer
                                        // before it is set locally, and its reply supplies the
                                        // text to set.
                                        client->SetAnswerDescription(
                                            flow->handle->GetStreamId(), text,
                                            [flow, answering](const api::protocol::RequestStatus& acknowledged,
                                                              const std::string& status, const std::string& returned) {
                                                if (acknowledged != api::protocol::RequestStatus::Ok) {
                                                    TAVRIN_LOG(flow->logger, Warn)
                                                        << "[Publish] Failed to set answer description.";
                                                    flow->Fail(api::common::RequestStatusHelper::FromString(status),
                                                               "error");
                                                    return;
                                                }
                                                TAVRIN_LOG(flow->logger, Debug)
                                                    << "[Publish] Set answer description: Answer SDP ["
                                                    << KovraSessionSecrets::MaskIcePasswords(returned) << "]";
                                                auto local = std::make_shared<webrtc::RtcSessionDescription>();
                                                if (!flow->sdp->TryFromString(returned, &local->sdp)) {
                                                    TAVRIN_LOG(flow->logger, Warn)
                                                        << "[Publish] Failed to parse answer description.";
                                                    flow->Fail(RequestStatus::kFailed, "error");
                                                    return;
                                                }
                                                // The type is set by hand, since the parser reads
                                                // the body alone. This is the backend's version of
                                                // this side's answer, hence kAnswer and the local
                                                // description.
                                                local->type = webrtc::RtcSdpType::kAnswer;
                                                answering->SetLocalDescription(
                                                    local,
                                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&) {
                                                        TAVRIN_LOG(flow->logger, Info)
                                                            << "[Publish] Set local answer description.";
                                                        const auto alive = flow->session.lock();
                                                        if (!alive) {
                                                            return;
                                                        }
                                                        // The end of a successful publication: the
                                                        // application receives the handle, which combines
                                                        // publisher and connection. Since the handle means
                                                        // nothing without a publisher, the flag is checked
                                                        // before kOk is given.
                                                        if (flow->adopted) {
                                                            flow->callback(alive, RequestStatus::kOk, flow->handle);
                                                            return;
                                                        }
                                                        TAVRIN_DEBUG_ASSERT(
                                                            false,
                                                            "[Publish] Operation can not succeed with no publisher");
                                                        flow->callback(alive, RequestStatus::kFailed, nullptr);
                                                        flow->ReleaseConnection();
                                                    },
                                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                                           const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                                        TAVRIN_LOG(flow->logger, Warn)
                                                            << "[Publish] Failed to set local answer description with ["
                                                            << Describe(error) << "]";
                                                        // Everything up to this step had succeeded, so this
                                                        // failure has the most to undo: Fail ends the
                                                        // publisher and its telemetry, answers and cleans
                                                        // the connection up through the handle.
                                                        flow->Fail(RequestStatus::kFailed, "error");
                                                    });
                                            });
                                    },
                                    [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                           const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                        TAVRIN_LOG(flow->logger, Warn)
                                            << "[Publish] Failed to create answer with [" << Describe(error) << "]";
                                        flow->Fail(RequestStatus::kFailed, "error");
                                    },
                                    answerOptions);
                            },
                            [flow](const std::shared_ptr<webrtc::IRtcPeerConnection>&,
                                   const std::shared_ptr<webrtc::PeerConnectionError>& error) {
                                TAVRIN_LOG(flow->logger, Warn)
                                    << "[Publish] Failed to set remote description with [" << Describe(error) << "]";
                                flow->Fail(RequestStatus::kFailed, "error");
                            });
                    };
                    // Sends the request with both handlers, which from now on hold the flow. The
                    // tags go to the backend as they came from the application.
                    initialization->protocol->CreateUploader(streamToken, networkType, roundTripTime, created, offered,
                                                             tags);
                },
                [weakSelf, wrapped, logger](const std::string& error) {
                    TAVRIN_LOG(logger, Warn)
                        << "[Publish] Unable to create peer connection with error [" << error << "]";
                    // The connection was never built, so there is nothing to release. The session
                    // is needed just as the callback's first argument, and without it no answer is
                    // given.
                    if (const auto session = weakSelf.lock()) {
                        wrapped(session, RequestStatus::kBadRequest, nullptr);
                    }
                }));
        });
}

// The connect options travel in the tags argument of RemotePublish, and the separate options list
// stays empty.
void KovraServer::Publish(const std::string& streamToken, const std::string& connectUri,
                          const PublishCallback& callback, const std::vector<std::string>& connectOptions) {
    RemotePublish(streamToken, connectUri, callback, connectOptions, {});
}

// Differs from the overload above by the one option "detached". Whether the publisher really is
// detached is read from the backend's reply through IsDetached.
void KovraServer::PublishDetached(const std::string& streamToken, const std::string& connectUri,
                                  const PublishCallback& callback, const std::vector<std::string>& connectOptions) {
    RemotePublish(streamToken, connectUri, callback, connectOptions, {"detached"});
}

// Publishes media that the backend takes from a URI. No media leaves this device, so there is no
// peer connection, no SDP exchange and no flow object: one reply from the backend either creates
// the publisher or fails the operation. Both public overloads end here.
void KovraServer::RemotePublish(const std::string& streamToken, const std::string& connectUri,
                                const PublishCallback& callback, const std::vector<std::string>& tags,
                                const std::vector<std::string>& options) {
    const std::shared_ptr<tavrin::kovra::Kovra> self = shared_from_this();
    const std::string token = boost::algorithm::trim_copy(streamToken);
    // The URI is trimmed like the token, so white space around a pasted address is not sent to the
    // backend.
    const std::string uri = boost::algorithm::trim_copy(connectUri);
    const std::weak_ptr<KovraServer> weakSelf = shared_from_this();
    RunOperation(
        "Publish",
        "void tavrin::sdk::api::kovra::KovraServer::PrivateRemotePublish(const std::string &, const "
        "std::string &, const tavrin::kovra::Kovra::PublishCallback &, const std::vector<std::string> &, "
        "const std::vector<std::string> &)",
        static_cast<bool>(callback), OperationNeeds::kStarted,
        [self, callback](RequestStatus status) { callback(self, status, nullptr); },
        [weakSelf, token, uri, callback, tags, options](const std::shared_ptr<KovraServer>& server,
                                                        const std::shared_ptr<Initialization>& initialization,
                                                        const std::shared_ptr<StartState>& start) {
            // No registrations are passed, because without a peer connection there is no
            // certificate subscription to end.
            const PublishCallback wrapped =
                server->TimedStreamAnswer<tavrin::kovra::Publisher>(initialization, nullptr, callback);
            server->WhenResolvedAndInitialized<tavrin::kovra::Publisher>(
                initialization, wrapped,
                [weakSelf, initialization, start, token, uri, tags, options, wrapped](
                    const std::shared_ptr<KovraServer>& alive, const KovraEndpointResolutionResult& resolution) {
                    const auto& notifier = initialization->services.applicationStatusChangeNotifier;
                    const network::NetworkConnectionType networkType =
                        notifier ? notifier->GetCurrentNetworkConnectionType() : network::NetworkConnectionType();
                    const std::weak_ptr<api::protocol::IProtocol> weakProtocol = initialization->protocol;
                    // Taken from the start that was current when the task ran, so the reply and
                    // the later stop work on the same table.
                    const auto table = start->publishers;
                    const auto logger = alive->logger_;
                    const auto registry = initialization->services.telemetryEventNotifierRegistry;
                    const auto metricObserver = initialization->services.telemetryMetricObserver;
                    initialization->protocol->CreateUploader(
                        token, uri, networkType, RoundTripTime(resolution),
                        [weakSelf, initialization, uri, wrapped, weakProtocol, table, logger, registry, metricObserver](
                            const api::protocol::RequestStatus& outcome, const std::string& word,
                            const api::protocol::CreateStreamData& data) {
                            // Logged before the session is looked up, so a refusal by the backend
                            // shows in the log even when nobody is left to answer.
                            if (outcome != api::protocol::RequestStatus::Ok) {
                                TAVRIN_LOG(logger, Warn) << "[Publish] Create uploader for URI [" << uri
                                                         << "] failed with reason [" << word << "]";
                                if (const auto session = weakSelf.lock()) {
                                    wrapped(session, api::common::RequestStatusHelper::FromString(word), nullptr);
                                }
                                return;
                            }
                            const auto session = weakSelf.lock();
                            if (!session) {
                                return;
                            }
                            // Without an id the publisher could not be listed or destroyed later,
                            // so the reply is treated as a failure although its status was Ok.
                            if (!data.streamId || data.streamId->empty()) {
                                TAVRIN_LOG(logger, Error)
                                    << "Response [" << data << "] is supposed to contain a stream ID";
                                wrapped(session, RequestStatus::kFailed, nullptr);
                                return;
                            }
                            const peer::CommonObjectFactory& common = initialization->Common();
                            const auto client = weakProtocol.lock();
                            // Read when the reply arrives, whereas the flows with a connection
                            // read it before sending. If the client has gone the id is empty, and
                            // the stream gets the null notifier.
                            const std::string sessionId = client ? client->GetSessionId() : "";
                            // Stands in for the local media stream that a publisher normally has.
                            // It is built from the URIs in the reply and uses the null renderer
                            // factory, as the media does not pass through this device.
                            const auto media = std::make_shared<RemoteUriMediaStream>(
                                data.streamUris, logger, initialization->nullRendererFactory,
                                RegisterStreamTelemetry(registry, sessionId, *data.streamId)
                                    ->DecorateWithResource("upload"),
                                StreamMetricObserver(metricObserver, *data.streamId), nullptr,
                                initialization->sdkContext->GetObservablePropertyFactory());
                            const std::weak_ptr<const KovraServer> weakSession = session;
                            const std::weak_ptr<KovraServer> weakServer = session;
                            // The false passed to MakePublisherStop makes the publisher end
                            // without a reason once the destroy request is answered, unlike a
                            // local publication, which ends with the reason it was stopped for.
                            const auto publisher = Publisher::CreatePublisher(
                                initialization->dataQualityNotifierBuilderFactory,
                                MakePublisherDispatcher(common, *data.streamId), *data.streamId, media,
                                MakePublisherStop(weakSession, table, weakProtocol, registry, logger, false,
                                                  [weakServer] {
                                                      if (const auto server = weakServer.lock()) {
                                                          server->UpdateIdleStatus();
                                                      }
                                                  }),
                                common.disposableFactory_, logger);
                            TAVRIN_LOG(logger, Info) << "[Publish] Created URI uploader [" << data << "].";
                            // The handle wraps the publisher for the application. There is no
                            // connection for it to hold, so it is complete at once and needs no
                            // separate adoption step.
                            const auto handle = std::make_shared<RemoteUriPublisher>(common.futureFactory_, publisher,
                                                                                     IsDetached(data.options));
                            // The table's reference is weak, so the local variable is what keeps
                            // the handle alive until it is passed on below. Listing it first means
                            // that the session knows the publisher when the application hears of
                            // it.
                            table->Insert(*data.streamId, std::weak_ptr<IActivePublisher>(handle));
                            session->UpdateIdleStatus();
                            // The timed wrapper decides whether this still counts: when the
                            // time-out has been answered already, the application does not receive
                            // this handle.
                            wrapped(session, RequestStatus::kOk, handle);
                        },
                        tags, options);
                });
        });
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
