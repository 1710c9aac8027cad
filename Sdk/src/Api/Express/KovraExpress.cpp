/*
 * Ties the session's operations to the stream of authentication results. Construction starts the
 * context and then the authentication; WaitForOnline listens to the online status derived from the
 * results, while GetUserMedia first waits for a session id and then asks the Kovra object for the
 * media. Both put their subscription into a job and answer through the callback that CreateJob
 * wrapped. The remaining functions pair a media stream with its renderer and search the stream's
 * SDP for a time-shift playlist.
 */
#include "Api/Express/KovraExpress.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Authentication/AuthenticationService.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/RendererStartHelper.h"
#include "Api/Kovra/ISdkContext.h"
#include "Api/Kovra/MediaStream.h"
#include "Sdk/Api/Common/ColdObservableProperty.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Common/System/Uri.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Common/Threading/ProducerConsumerOverflowPolicy.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Protocol/Sdp/ISdpHasLineValue.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Protocol/Sdp/SdpXPlaylistAttributeValue.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"

#include <boost/algorithm/string/predicate.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

const std::unordered_set<std::string> kConnectOptionCapabilities = {
    "streaming", "multi-bitrate", "low-latency", "on-demand", "uld", "vvld", "vld", "ld", "sd", "hd", "fhd", "uhd"};

// Before C++17, static constexpr members need these definitions once one is bound to a reference,
// as happens when kHlsExtension is passed to iends_with.
constexpr size_t KovraExpress::kCallbackDispatcherCapacity;
constexpr const char* KovraExpress::kCallbackDispatcherName;
constexpr const char* KovraExpress::kHlsExtension;

using authentication::AuthenticationResult;
using authentication::OnlineStatus;

// The initialisers already call into the context and the authentication service, so both must be
// non-null. They read the parameters and not the members, so they do not depend on the order in
// which the members are declared.
KovraExpress::KovraExpress(
    const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
    const std::shared_ptr<authentication::AuthenticationService>& authenticationService,
    const std::shared_ptr<tavrin::kovra::Kovra>& kovra, const std::shared_ptr<api::kovra::ISdkContext>& sdkContext,
    const std::shared_ptr<const ExpressStreamMonitorFactory>& expressStreamMonitorFactory,
    const std::shared_ptr<const MonitoredExpressSubscriberFactory>& monitoredExpressSubscriberFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : adminApi_(adminApi),
      authenticationService_(authenticationService),
      kovra_(kovra),
      sdkContext_(sdkContext),
      expressStreamMonitorFactory_(expressStreamMonitorFactory),
      monitoredExpressSubscriberFactory_(monitoredExpressSubscriberFactory),
      logger_(logger),
      disposableFactory_(sdkContext->GetDisposableFactory()),
      observableFactory_(sdkContext->GetObservableFactory()),
      callbackDispatcher_(sdkContext->GetDispatcherFactory()->EnsureThreadSafety(
          sdkContext->GetDispatcherFactory()->CreateProducerConsumerBasedDispatcher(
              kCallbackDispatcherCapacity, kCallbackDispatcherName, threading::ProducerConsumerOverflowPolicy::Fail,
              false))),
      onlineStatusObservable_(authenticationService->GetObservableAuthenticationResult()->Map<OnlineStatus>(
          [](const AuthenticationResult& result) { return result.onlineStatus; })) {
    TAVRIN_LOG(logger_, Info) << "KovraExpress [" << static_cast<const void*>(this) << "] is being constructed";
    // The context is started before authentication begins. The destructor goes the other way: it
    // disconnects first and then gives back this start.
    sdkContext_->StartIfStopped();
    authenticationService_->Authenticate(true, false);
}

KovraExpress::~KovraExpress() {
    authenticationService_->Disconnect();
    sdkContext_->StopIfNoMoreStartsOutstanding();
    TAVRIN_LOG(logger_, Info) << "KovraExpress [" << static_cast<const void*>(this) << "] has been destroyed";
}

std::shared_ptr<tavrin::common::Observable<std::string>> KovraExpress::GetObservableSessionId() const {
    return kovra_->GetObservableSessionId();
}

// Yields one session id and completes. Results without an id are passed over, so a chain built on
// this waits until authentication has supplied one.
KovraExpress::ObservablePointer<std::string> KovraExpress::GetSessionId() const {
    // Shared by all copies of the filter, and atomic so that two results arriving together cannot
    // both pass. A first result without an id leaves it false, the next one with an id sets it and
    // passes, and a third is dropped. The flag belongs to the returned chain, so call this again
    // for each new subscription.
    const auto taken = std::make_shared<std::atomic<bool>>(false);
    return authenticationService_->GetObservableAuthenticationResult()
        ->Filter([taken](const AuthenticationResult& result) { return result.sessionId && !taken->exchange(true); })
        ->Map<std::string>([](const AuthenticationResult& result) { return *result.sessionId; })
        ->Take(1);
}

void KovraExpress::WaitForOnline(const WaitForOnlineCallback& callback) {
    TAVRIN_CHECK(callback != nullptr, "Must provide a callback for WaitForOnline");
    // Needs an object owned by a shared pointer, as does CreateJob.
    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    auto created = CreateJob(callback);
    // The closures take the job's id and not the job itself, because the job holds the
    // subscription and a captured job could keep itself alive.
    const uint64_t id = created.first->GetId();
    const auto wrapped = created.second;
    TAVRIN_LOG(logger_, Debug) << "WaitForOnline";
    const auto online =
        onlineStatusObservable_->Filter([](const OnlineStatus& status) { return status == OnlineStatus::Online; })
            ->Take(1);
    // If the online status is delivered during Subscribe, the job has already left the queue at
    // this point. The local pair still keeps it alive, so SetDisposable has a valid target.
    created.first->SetDisposable(online->Subscribe(
        observable::Subscriber<OnlineStatus, RequestStatus>([wrapped](const OnlineStatus&) { wrapped(); }, [] {},
                                                            [weakSelf, id](const RequestStatus&) {
                                                                // The callback has no parameter for a status, so on
                                                                // an error the job is removed and the application is
                                                                // not called.
                                                                if (const auto self = weakSelf.lock()) {
                                                                    self->jobQueue_.Remove(id);
                                                                }
                                                            })));
}

std::shared_ptr<tavrin::common::Observable<bool>> KovraExpress::GetObservableIsOnlineStatus() const {
    // The property captures this pointer instead of the object, so handing it out does not extend
    // the object's life.
    const auto online = onlineStatusObservable_;
    return std::make_shared<api::common::ColdObservableProperty<bool>>([online] {
        // Every status other than Online becomes false.
        return online->Map<bool>([](const OnlineStatus& status) { return status == OnlineStatus::Online; });
    });
}

void KovraExpress::GetUserMedia(const tavrin::kovra::UserMediaOptions& options, const GetUserMediaCallback& callback) {
    TAVRIN_CHECK(callback != nullptr, "Must provide a callback for GetUserMedia");
    const std::weak_ptr<KovraExpress> weakSelf = shared_from_this();
    auto created = CreateJob(callback);
    const auto wrapped = created.second;
    TAVRIN_LOG(logger_, Debug) << "GetUserMedia: [" << options << "]";
    const auto factory = observableFactory_;
    // The caller's options may be gone by the time a session id arrives, so the closure carries
    // its own copy.
    const tavrin::kovra::UserMediaOptions copy = options;
    // The id's value is not used; it only holds the request back until a session exists.
    const auto userMedia = GetSessionId()->FlatMapLatest<std::shared_ptr<tavrin::kovra::UserMediaStream>>(
        [weakSelf, factory,
         copy](const std::string&) -> ObservablePointer<std::shared_ptr<tavrin::kovra::UserMediaStream>> {
            if (const auto self = weakSelf.lock()) {
                return self->GetUserMediaStream(copy);
            }
            // With the object gone there is no session to ask, so an empty observable takes the
            // stream's place.
            return ExpressObservables::Empty<std::shared_ptr<tavrin::kovra::UserMediaStream>>(*factory);
        });
    // The application hears of success as kOk with the stream, and of an error as its status with
    // a null stream. Completion needs no action, because the value has already been passed on.
    created.first->SetDisposable(
        userMedia->Subscribe(observable::Subscriber<std::shared_ptr<tavrin::kovra::UserMediaStream>, RequestStatus>(
            [wrapped](const std::shared_ptr<tavrin::kovra::UserMediaStream>& stream) {
                wrapped(RequestStatus::kOk, stream);
            },
            [] {}, [wrapped](const RequestStatus& status) { wrapped(status, nullptr); })));
}

KovraExpress::ObservablePointer<std::shared_ptr<tavrin::kovra::UserMediaStream>> KovraExpress::GetUserMediaStream(
    const tavrin::kovra::UserMediaOptions& options) const {
    using Stream = std::shared_ptr<tavrin::kovra::UserMediaStream>;
    const std::weak_ptr<const KovraExpress> weakSelf = shared_from_this();
    // Wraps the callback interface of GetUserMedia as an observable. The request is made inside
    // this closure, not when the method is called, which lets GetUserMedia build the chain first
    // and subscribe later.
    return observableFactory_->CreateObservable<Stream, RequestStatus>(
        [weakSelf, options](const std::shared_ptr<observable::ISubscriber<Stream, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            if (const auto self = weakSelf.lock()) {
                // The reply closure holds only the subscriber, so it does not depend on this
                // object when the reply comes.
                self->kovra_->GetUserMedia(options, [subscriber](const std::shared_ptr<tavrin::kovra::Kovra>&,
                                                                 RequestStatus status, const Stream& stream) {
                    // A success gives one value followed by completion. Any other status, kTimeout
                    // for example, goes out as an error with no value before it.
                    if (status == RequestStatus::kOk) {
                        subscriber->OnNext(stream);
                        subscriber->OnCompleted();
                    } else {
                        subscriber->OnError(status);
                    }
                });
            }
            // Disposing of the subscription does not call back a request that has already been
            // made.
            return std::make_unique<disposable::NullDisposable>();
        });
}

KovraExpress::ObservablePointer<KovraExpress::StreamAndRenderer> KovraExpress::StartRenderer(
    const MediaStreamPointer& mediaStream, const boost::optional<RenderLayer>& renderLayer,
    const boost::optional<tavrin::kovra::RendererOptions>& rendererOptions) const {
    // The helper yields only the renderer. The closure keeps the media stream and joins the two,
    // so that the next stage receives both.
    return RendererStartHelper::StartRenderer(observableFactory_, logger_, mediaStream, renderLayer, rendererOptions)
        ->Map<StreamAndRenderer>([mediaStream](const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
            return StreamAndRenderer(mediaStream, renderer);
        });
}

boost::optional<std::string> KovraExpress::TryGetTimeShiftPlaylistFromMediaStream(
    const MediaStreamPointer& mediaStream) {
    // The stream may come wrapped in a decorator. It has to be unwrapped before the cast, which
    // succeeds only on the SDK's own class, since only that gives access to the WebRTC stream.
    const auto implementation = std::dynamic_pointer_cast<api::kovra::MediaStream>(
        TransparentDecoratorHelper::Unwrap<tavrin::kovra::MediaStream>(mediaStream));
    if (!implementation) {
        TAVRIN_DEBUG_ASSERT(false, "Media stream cannot be unwrapped while trying to obtain time-shift playlist");
        return boost::none;
    }
    const std::shared_ptr<webrtc::IMediaStream> webrtcStream = implementation->GetWebrtcMediaStream();
    if (!webrtcStream) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to access WebRTC media stream while trying to obtain time-shift playlist");
        return boost::none;
    }
    // Tracks are searched in their order and the first playlist found wins. A null track, or one
    // without a stream, is skipped and does not end the search.
    for (const auto& track : webrtcStream->GetTracks()) {
        const auto stream = track ? track->GetIStream() : nullptr;
        if (!stream) {
            continue;
        }
        if (auto playlist = TryLocateHlsPlaylist(stream->GetSdp())) {
            return playlist;
        }
    }
    return boost::none;
}

boost::optional<std::string> KovraExpress::TryLocateHlsPlaylist(
    const std::shared_ptr<const tavrin::protocol::sdp::ISdpHasLineValue>& mediaSection) {
    tavrin::protocol::sdp::ISdpHasLineValue::AttributeLineValues lines;
    // The null test comes first because the second half calls through the pointer. A section
    // without such lines gives none, like a missing section.
    if (!mediaSection ||
        !mediaSection->TryGetAttributeLines(tavrin::protocol::sdp::SdpAttributeValueType::kXPlaylist, &lines)) {
        return boost::none;
    }
    for (const auto& line : lines) {
        // A null line, or an attribute value of another class, ends up as null here and is passed
        // over.
        const auto value = line ? std::dynamic_pointer_cast<tavrin::protocol::sdp::SdpXPlaylistAttributeValue>(
                                      line->GetAttributeValue())
                                : nullptr;
        if (!value) {
            continue;
        }
        const system::Uri uri = value->GetContent();
        // Only the end of the file name is compared, ignoring case: "live.M3U8" matches and
        // "live.mpd" does not. The caller then gets the text of the whole URI, not just the file
        // name.
        if (boost::algorithm::iends_with(uri.GetFileName(), kHlsExtension)) {
            return uri.GetText();
        }
    }
    return boost::none;
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
