/*
 * Runs the life of one published stream: creation wires up its observers, calls and notifications
 * are moved onto one dispatcher, and results go back to the application. Stop and the end of the
 * media stream both lead to StopPublisherOnCallingThread, which informs the session and lets go of
 * the media stream. End arrives separately, sets ended_, then the observable, then calls the
 * application. Quality reports pass from the notifier through OnDataQualityChanged, which drops
 * repeats. Callbacks and the last quality belong to the dispatcher's thread, while ended_ and the
 * bandwidth generation are atomic because they are also read elsewhere.
 */
#include "Api/Kovra/Publisher.h"

#include "Api/Kovra/DataQualityNotifierBuilder.h"
#include "Api/Kovra/DataQualityNotifierBuilderFactory.h"
#include "Api/Kovra/IDataQualityNotifier.h"
#include "Api/Kovra/LoggingMediaStream.h"
#include "Api/Kovra/MediaStream.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Protocol/BitRate/BitRateOverride.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Sdk/Api/Common/HotObservableProperty.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Webrtc/IMediaStream.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

using tavrin::kovra::DataQualityStatus;
using tavrin::kovra::PublisherEndedInfo;

namespace {

// Initialize hands one of these to the notifier builder for each status. The two degraded states
// get 3000 ms and All gets 100 ms, thirty times less, so changing one value shifts the balance
// between a loss and a recovery.
constexpr std::chrono::milliseconds kNoDataHysteresis{3000};
constexpr std::chrono::milliseconds kAudioOnlyHysteresis{3000};
constexpr std::chrono::milliseconds kAllHysteresis{100};

const char* StatusText(DataQualityStatus status) {
    switch (status) {
        case DataQualityStatus::NoData:
            return "NoData";
        case DataQualityStatus::AudioOnly:
            return "AudioOnly";
        case DataQualityStatus::All:
            return "All";
    }
    // A value outside the three cases, possible through a cast, ends up here, so the log statement
    // still receives a valid C string and not a null pointer.
    return "";
}

}  // namespace

// Creation takes two steps because Initialize calls shared_from_this, which works only once a
// shared_ptr owns the object. If Initialize throws, the local pointer destroys the half-wired
// publisher and its destructor releases what was already subscribed.
std::shared_ptr<Publisher> Publisher::CreatePublisher(
    const std::shared_ptr<const DataQualityNotifierBuilderFactory>& dataQualityNotifierBuilderFactory,
    const std::shared_ptr<Dispatcher>& dispatcher, const std::string& streamId,
    const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream, const StopPublisherCallback& stopPublisherCallback,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    // Has to come before the wrapping below: the guarded callback is never empty itself, so a
    // missing callback would otherwise go unnoticed and each stop would do nothing.
    TAVRIN_CHECK(static_cast<bool>(stopPublisherCallback), "Must provide a stop publisher callback");
    std::shared_ptr<Publisher> publisher(
        new Publisher(dataQualityNotifierBuilderFactory, dispatcher, streamId, mediaStream,
                      GetGuardedStopPublisherCallback(stopPublisherCallback), disposableFactory, logger));
    publisher->Initialize();
    return publisher;
}

// endedInfo_ starts without a value, so there is no ended information to read until End sets some.
// Nothing is subscribed here, since no weak reference to the publisher exists yet.
Publisher::Publisher(const std::shared_ptr<const DataQualityNotifierBuilderFactory>& dataQualityNotifierBuilderFactory,
                     const std::shared_ptr<Dispatcher>& dispatcher, const std::string& streamId,
                     const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
                     StopPublisherCallback stopPublisher,
                     const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                     const std::shared_ptr<logging::Logger>& logger)
    : disposableFactory_(disposableFactory),
      dataQualityNotifierBuilderFactory_(dataQualityNotifierBuilderFactory),
      dispatcher_(dispatcher),
      streamId_(streamId),
      stopPublisher_(std::move(stopPublisher)),
      endedInfo_(api::common::HotObservableProperty<PublisherEndedInfo>::CreateHotObservablePropertyWithoutValue()),
      logger_(logger),
      mediaStream_(mediaStream) {}

Publisher::~Publisher() {
    // Print is still Publisher's own version during this destructor, and the fields it reads are
    // still alive.
    TAVRIN_LOG(logger_, Info) << "[" << static_cast<const system::IPrintable&>(*this) << "]: destroying";
    endedCallback_ = nullptr;
    dataQualityChangedCallback_ = nullptr;
    // The handler registration and the notifier's own disposable go first, while
    // dataQualityNotifier_ still exists; the notifier itself is released last.
    disposables_.Dispose();
    mediaStreamEndedSubscription_.reset();
    mediaStream_.reset();
    dataQualityNotifier_.reset();
}

// Copies of the returned function share one flag through the shared_ptr, so the limit of one call
// holds across all of them. With Stop("a") followed by the end of the media stream, the first
// exchange returns false and the callback gets "a"; the second returns true and is skipped. The
// flag is set before the call, so a callback that throws is not tried again.
Publisher::StopPublisherCallback Publisher::GetGuardedStopPublisherCallback(const StopPublisherCallback& callback) {
    // A flag rather than std::call_once: a stop made from inside the callback returns instead of waiting on itself.
    auto called = std::make_shared<std::atomic<bool>>(false);
    return [callback, called](const std::shared_ptr<Publisher>& publisher, const std::string& reason) {
        if (callback && !called->exchange(true)) {
            callback(publisher, reason);
        }
    };
}

void Publisher::Initialize() {
    // The publisher owns the subscription and the notifier whose handlers refer back to it. Strong
    // captures would close a cycle and the destructor would never run.
    const std::weak_ptr<Publisher> weakSelf = shared_from_this();
    // A stream that offers no observable is accepted; its end then does not stop the publisher.
    if (const auto endedInfo = mediaStream_->GetObservableEndedInfo()) {
        mediaStreamEndedSubscription_ = endedInfo->Subscribe(
            [weakSelf](const tavrin::common::ObservableChange<tavrin::kovra::MediaStreamEndedInfo>& change) {
                if (const auto self = weakSelf.lock()) {
                    self->OnMediaStreamEnded(change.value);
                }
            });
    }

    const auto webrtcStream = TryGetWebrtcMediaStream();
    // Without a WebRTC stream there are no tracks to watch: dataQualityNotifier_ stays null and no
    // quality change is reported, but stopping and ending work as usual.
    if (!webrtcStream) {
        return;
    }
    const std::shared_ptr<DataQualityNotifierBuilder> builder =
        dataQualityNotifierBuilderFactory_->CreateDataQualityNotifierBuilder();
    // Only tracks present at creation are handed to the builder; nothing here adds later ones.
    for (const auto& track : (*webrtcStream)->GetAudioTracks()) {
        builder->AddMediaStreamTrack(track);
    }
    for (const auto& track : (*webrtcStream)->GetVideoTracks()) {
        builder->AddMediaStreamTrack(track);
    }
    builder->WithDispatcher(dispatcher_->GetDispatcher())
        .WithHysteresis(DataQualityStatus::NoData, kNoDataHysteresis)
        .WithHysteresis(DataQualityStatus::AudioOnly, kAudioOnlyHysteresis)
        .WithHysteresis(DataQualityStatus::All, kAllHysteresis);
    // The build call fills dataQualityNotifier_ through the pointer, so it must come before the
    // registration below, which dereferences it. Both disposables are kept for the destructor.
    disposables_.AddDisposable(builder->BuildDataQualityNotifierForPublisher(&dataQualityNotifier_));
    disposables_.AddDisposable(dataQualityNotifier_->RegisterDataQualityChangedHandler(
        IDataQualityNotifier::DataQualityChangedEvent::CreateEventListener(&Publisher::OnDataQualityChanged,
                                                                           weakSelf)));
}

// Looks beneath any transparent decorators for the SDK's own MediaStream. Another implementation
// and one without a WebRTC stream both give none, so a filled optional never holds a null pointer.
// mediaStream_ is read on the calling thread without a lock, so a call from elsewhere must not
// overlap a stop.
boost::optional<std::shared_ptr<webrtc::IMediaStream>> Publisher::TryGetWebrtcMediaStream() const {
    const auto innermost = TransparentDecoratorHelper::Unwrap(mediaStream_);
    const auto* own = dynamic_cast<const MediaStream*>(innermost.get());
    if (own == nullptr) {
        return boost::none;
    }
    auto webrtcStream = own->GetWebrtcMediaStream();
    if (!webrtcStream) {
        return boost::none;
    }
    return webrtcStream;
}

std::string Publisher::GetStreamId() const {
    return streamId_;
}

// Turns true when End's task runs, not when Stop returns: stopping only asks the session to end
// the stream.
bool Publisher::HasEnded() const {
    return ended_.load();
}

// The same object for the publisher's whole life, so an observer can subscribe long before End
// supplies a value.
std::shared_ptr<tavrin::common::Observable<PublisherEndedInfo>> Publisher::GetObservableEndedInfo() const {
    return endedInfo_;
}

// Lets a caller find out whether waiting for this dispatcher would mean waiting for itself, as the
// destructor of PublisherWithPeerConnection does.
bool Publisher::IsOnDispatcherThread() const {
    return dispatcher_->GetDispatcher()->RunningInThisThread();
}

void Publisher::Stop(const std::string& reason) {
    // The captured reference keeps the publisher alive until the task has run, even if the
    // application drops its own meanwhile.
    const std::shared_ptr<Publisher> self = shared_from_this();
    dispatcher_
        ->Dispatch<void>([self, reason] { self->StopPublisherOnCallingThread(reason); },
                         "virtual void tavrin::sdk::api::kovra::Publisher::Stop(const std::string &)")
        ->Get();
}

// Shared by Stop and OnMediaStreamEnded, and must run on the dispatcher's thread. It may run more
// than once: the guard swallows a second callback and resetting an empty pointer does nothing.
void Publisher::StopPublisherOnCallingThread(const std::string& reason) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    // Called before the stream is released, so the session's callback can still reach the WebRTC
    // stream through the publisher. If it throws, mediaStream_ stays held.
    stopPublisher_(shared_from_this(), reason);
    mediaStream_.reset();
}

void Publisher::End(const std::string& reason) {
    const std::shared_ptr<Publisher> self = shared_from_this();
    // Goes straight to the inner dispatcher and not through DispatchNotification, so a refusal
    // reaches the caller of End.
    dispatcher_->GetDispatcher()->Dispatch(
        [self, reason] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Publisher::End");
            // Set before the property and the callback, so that both see it. Only the first end reaches the
            // application's callback: one registered after it is never called.
            const bool first = !self->ended_.exchange(true);
            const auto converted = StreamEndedReasonHelper::FromStringToStreamEndedReason(reason);
            // Set on each end, unlike the callback. After End("a") and End("b") the property has
            // carried both reasons in turn, while the callback got only "a".
            self->endedInfo_->SetValue(PublisherEndedInfo{self->ended_.load(), converted, reason});
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Publisher::GetPublisherEndedCallback");
            // A copy, because the callback may call SetPublisherEndedCallback, which runs at once
            // on this thread and would otherwise replace the function while it executes.
            const PublisherEndedCallback callback = self->endedCallback_;
            if (first && callback) {
                self->RunApplicationCallback("ended", [&] { callback(self, converted, reason); });
            }
        },
        "void tavrin::sdk::api::kovra::Publisher::End(const std::string &)");
}

void Publisher::SetPublisherEndedCallback(const PublisherEndedCallback& callback) {
    const std::shared_ptr<Publisher> self = shared_from_this();
    dispatcher_
        ->Dispatch<void>(
            [self, callback] {
                TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Publisher::SetPublisherEndedCallback");
                // Stays empty for an empty argument, which clears the registration: End tests the
                // stored callback before calling it.
                PublisherEndedCallback once;
                if (callback) {
                    // The flag belongs to this registration. Passing the same function again
                    // creates a fresh wrapper with its own flag.
                    auto called = std::make_shared<std::atomic<bool>>(false);
                    once = [callback, called](const std::shared_ptr<tavrin::kovra::Publisher>& publisher,
                                              tavrin::kovra::StreamEndedReason reason, const std::string& text) {
                        if (!called->exchange(true)) {
                            callback(publisher, reason, text);
                        }
                    };
                }
                self->endedCallback_ = std::move(once);
            },
            "virtual void tavrin::sdk::api::kovra::Publisher::SetPublisherEndedCallback(const "
            "tavrin::kovra::Publisher::PublisherEndedCallback &)")
        ->Get();
}

void Publisher::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    const std::shared_ptr<Publisher> self = shared_from_this();
    dispatcher_
        ->Dispatch<void>(
            [self, callback] {
                TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Publisher::SetDataQualityChangedCallback");
                // Replaying the last value and storing the callback share one dispatcher task, so
                // no queued quality change can fall between them and be missed. An empty callback
                // gets no replay and simply unregisters the old one.
                if (self->lastDataQuality_ && callback) {
                    const DataQualityInfo last = *self->lastDataQuality_;
                    self->RunApplicationCallback("data quality", [&] { callback(self, last.status, last.reason); });
                }
                self->dataQualityChangedCallback_ = callback;
            },
            "virtual void tavrin::sdk::api::kovra::Publisher::SetDataQualityChangedCallback(const "
            "tavrin::kovra::Publisher::DataQualityChangedCallback &)")
        ->Get();
}

// Called by the notifier. The checks sit inside the task, since the state they read belongs to the
// dispatcher's thread.
void Publisher::OnDataQualityChanged(const DataQualityInfo& info) {
    const std::shared_ptr<Publisher> self = shared_from_this();
    DispatchNotification(
        [self, info] {
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Publisher::OnDataQualityChanged");
            // Tested when the task runs, not when it is queued: an End that got in ahead silences
            // reports still waiting behind it.
            if (self->ended_.load()) {
                return;
            }
            TAVRIN_LOG(self->logger_, Debug)
                << "[" << static_cast<const system::IPrintable&>(*self) << "]: Data quality status ["
                << StatusText(info.status) << "] and/or reason [" << info.reason << "] has changed";
            // Status and reason must both match for a report to be dropped. After AudioOnly with
            // UploadLimited, the same pair stops here, while AudioOnly with NetworkLimited goes
            // through. The first report always passes, as there is nothing to compare it with.
            if (self->lastDataQuality_ && self->lastDataQuality_->status == info.status &&
                self->lastDataQuality_->reason == info.reason) {
                return;
            }
            // Recorded even when no callback is set, so that one registered later can be given
            // this value.
            self->lastDataQuality_ = info;
            TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Publisher::GetDataQualityChangedCallback");
            // Copied for the same reason as in End: the callback may replace itself while it runs.
            const DataQualityChangedCallback callback = self->dataQualityChangedCallback_;
            if (callback) {
                self->RunApplicationCallback("data quality", [&] { callback(self, info.status, info.reason); });
            }
        },
        "void tavrin::sdk::api::kovra::Publisher::OnDataQualityChanged(const "
        "tavrin::sdk::api::kovra::DataQualityInfo &)");
}

void Publisher::OnMediaStreamEnded(const tavrin::kovra::MediaStreamEndedInfo& info) {
    TAVRIN_LOG(logger_, Info) << "[" << static_cast<const system::IPrintable&>(*this)
                              << "]: Publisher::OnMediaStreamEnded with [" << info << "]";
    const std::shared_ptr<Publisher> self = shared_from_this();
    // The description is copied into the task because info is only borrowed for this call. The
    // publisher is not marked as ended here; that still waits for End.
    DispatchNotification([self, reason = info.Description] { self->StopPublisherOnCallingThread(reason); },
                         "void tavrin::sdk::api::kovra::Publisher::OnMediaStreamEnded(const "
                         "tavrin::kovra::MediaStreamEndedInfo &)");
}

// Work that is refused is logged and lost, with no retry. The description serves both the
// dispatcher and that log line.
void Publisher::DispatchNotification(std::function<void()>&& work, const char* description) {
    try {
        dispatcher_->GetDispatcher()->Dispatch(std::move(work), description);
    } catch (const std::exception& exception) {
        // Raised on a pipeline or observer thread, which must not receive the dispatcher's refusal.
        TAVRIN_LOG(logger_, Error) << "[" << static_cast<const system::IPrintable&>(*this) << "]: Dropped ["
                                   << description << "]: " << exception.what();
    }
}

// The callers' lambdas capture locals by reference, which holds only because call runs before this
// method returns; it must not be queued. The name is used just for the log.
void Publisher::RunApplicationCallback(const char* name, const std::function<void()>& call) const {
    try {
        call();
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "[" << static_cast<const system::IPrintable&>(*this) << "]: The " << name
                                   << " callback failed [" << exception.what() << "]";
    } catch (...) {
        // Callbacks are application code and may throw types not derived from std::exception,
        // which the handler above would let through.
        TAVRIN_LOG(logger_, Error) << "[" << static_cast<const system::IPrintable&>(*this) << "]: The " << name
                                   << " callback failed with an unknown exception";
    }
}

std::unique_ptr<tavrin::common::Disposable> Publisher::LimitBandwidth(uint64_t bandwidthLimitInBps) {
    const std::shared_ptr<Publisher> self = shared_from_this();
    return dispatcher_
        ->Dispatch<std::unique_ptr<tavrin::common::Disposable>>(
            [self, bandwidthLimitInBps]() -> std::unique_ptr<tavrin::common::Disposable> {
                TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_, "Publisher::LimitBandwidth");
                const auto webrtcStream = self->TryGetWebrtcMediaStream();
                if (!webrtcStream) {
                    TAVRIN_DEBUG_ASSERT(false, "Can only limit bandwidth on WebRTC compliant streams");
                    // The caller still receives a handle it can dispose of, one with no limit
                    // behind it.
                    return std::make_unique<api::common::CommonToSdkDisposableAdapter>(
                        std::make_unique<disposable::NullDisposable>());
                }
                for (const auto& track : (*webrtcStream)->GetVideoTracks()) {
                    // A track without a stream is skipped, and the limit still reaches the others.
                    if (const auto stream = track->GetIStream()) {
                        stream->PublishBitRateOverride(tavrin::protocol::bitrate::BitRateOverride{bandwidthLimitInBps});
                    }
                }
                // Tells the newest limit from older ones. Limit A takes generation 1 and limit B
                // takes 2: releasing A finds 2 instead of 1 and does nothing, while releasing B
                // matches and lifts the limit. A's value is not brought back.
                const uint64_t generation = ++self->bandwidthLimitGeneration_;
                // Weak references keep a handle that outlives the publisher from holding it or the
                // stream alive; releasing it then does nothing.
                const std::weak_ptr<webrtc::IMediaStream> weakStream = *webrtcStream;
                const std::weak_ptr<Publisher> weakPublisher = self;
                auto release = self->disposableFactory_->CreateAllDisposable([weakStream, weakPublisher, generation] {
                    const auto stream = weakStream.lock();
                    const auto publisher = weakPublisher.lock();
                    // The release is not dispatched, so the generation is read on the thread that
                    // runs it, hence the atomic counter.
                    if (!stream || !publisher || publisher->bandwidthLimitGeneration_.load() != generation) {
                        return;
                    }
                    for (const auto& track : stream->GetVideoTracks()) {
                        if (const auto trackStream = track->GetIStream()) {
                            // An override built without a value replaces the one that carried the
                            // limit.
                            trackStream->PublishBitRateOverride(tavrin::protocol::bitrate::BitRateOverride{});
                        }
                    }
                });
                return std::make_unique<api::common::CommonToSdkDisposableAdapter>(std::move(release));
            },
            "virtual std::unique_ptr<tavrin::common::Disposable> "
            "tavrin::sdk::api::kovra::Publisher::LimitBandwidth(const uint64_t)")
        ->Get();
}

// The empty task is only a marker in the queue. The future is handed back instead of being waited
// on, so the caller decides whether to block or to attach a continuation.
std::unique_ptr<threading::IUniqueFuture<void>> Publisher::WaitForPendingOperationsToComplete() {
    return dispatcher_->Dispatch<void>([] {},
                                       "std::unique_ptr<threading::IUniqueFuture<void>> "
                                       "tavrin::sdk::api::kovra::Publisher::WaitForPendingOperationsToComplete()");
}

// Reads nothing but the address and an atomic, so log statements outside the dispatcher's thread
// can use it too.
void Publisher::Print(std::ostream* stream) const {
    *stream << "Publisher[This=" << static_cast<const void*>(this) << ",Ended=" << ended_.load() << "]";
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
