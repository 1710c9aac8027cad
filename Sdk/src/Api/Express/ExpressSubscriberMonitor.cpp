/*
 * Watches a subscribed stream after the protocol reconnects and publishes StreamError::NoData when
 * the wait for media runs out. Payload handlers on each track add to one shared byte counter and
 * publish the new total only while a wait is on. An online event starts a wait with a timer;
 * enough bytes, the end of the stream or destruction cancels it. The timer, the wait number and
 * the waiting flag change together under reconnectionTimerMutex_, so that exactly one party ends a
 * given wait. Instances must come from CreateExpressSubscriberMonitor, which also runs Initialize.
 */
#include "Api/Express/ExpressSubscriberMonitor.h"

#include "Api/Kovra/MediaStreamTrack.h"
#include "Api/Kovra/StreamEndedReasonHelper.h"
#include "Api/Protocol/IProtocol.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Common/ObservableChange.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Kovra/MediaStream.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamSubscription.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Creation has two steps because Initialize calls shared_from_this, which works only once a shared
// pointer owns the object. A monitor that is merely constructed listens to nothing.
std::shared_ptr<ExpressSubscriberMonitor> ExpressSubscriberMonitor::CreateExpressSubscriberMonitor(
    std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber,
    std::shared_ptr<tavrin::kovra::MediaStream> mediaStream, std::shared_ptr<const api::protocol::IProtocol> protocol,
    std::shared_ptr<network::ITimerFactory> timerFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const observable::ObservableFactory> observableFactory, std::shared_ptr<logging::Logger> logger) {
    auto monitor = std::make_shared<ExpressSubscriberMonitor>(
        std::move(subscriber), std::move(mediaStream), std::move(protocol), std::move(timerFactory),
        std::move(disposableFactory), std::move(observableFactory), std::move(logger));
    monitor->Initialize();
    return monitor;
}

// The first initializer reads the observableFactory parameter that observableFactory_ later moves
// from. Members are initialized in declaration order, so streamErrorSubject must stay declared
// before observableFactory_. The counter and the flag are shared objects so that payload handlers
// can use them without holding the monitor.
ExpressSubscriberMonitor::ExpressSubscriberMonitor(
    std::shared_ptr<tavrin::express::ExpressSubscriber> subscriber,
    std::shared_ptr<tavrin::kovra::MediaStream> mediaStream, std::shared_ptr<const api::protocol::IProtocol> protocol,
    std::shared_ptr<network::ITimerFactory> timerFactory,
    std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const observable::ObservableFactory> observableFactory, std::shared_ptr<logging::Logger> logger)
    : streamErrorSubject(observableFactory->CreateBehaviorSubject<StreamError, std::exception>()),
      subscriber_(std::move(subscriber)),
      mediaStream_(std::move(mediaStream)),
      protocol_(std::move(protocol)),
      timerFactory_(std::move(timerFactory)),
      disposableFactory_(std::move(disposableFactory)),
      observableFactory_(std::move(observableFactory)),
      logger_(std::move(logger)),
      totalRtpBytesReceived_(std::make_shared<std::atomic<uint64_t>>(0)),
      waiting_(std::make_shared<std::atomic<bool>>(false)) {
    // The tracks are read once, here; one added to the stream later is not counted.
    const Tracks videoTracks = mediaStream_->GetVideoTracks();
    const Tracks audioTracks = mediaStream_->GetAudioTracks();
    streamSubscriptions_.reserve(videoTracks.size() + audioTracks.size());
    SubscribeToTracks(videoTracks);
    SubscribeToTracks(audioTracks);
    // Subjects are made after both calls because skipped tracks get none: with one video and two
    // audio tracks, one of them skipped, there are two subscriptions and two subjects. Initialize
    // relies on index i meaning the same track in both vectors.
    byteSubjects_.reserve(streamSubscriptions_.size());
    for (size_t i = 0; i < streamSubscriptions_.size(); ++i) {
        byteSubjects_.push_back(observableFactory_->CreateSubject<uint64_t, std::exception>());
    }
}

// By now the weak pointers held by the callbacks no longer lock, so a late timeout or event does
// nothing. A payload handler that is still running touches only the shared objects it captured,
// not the members.
ExpressSubscriberMonitor::~ExpressSubscriberMonitor() {
    if (const auto timer = TakeReconnectionTimer()) {
        timer->Stop();
    }
    rtpHandlerRegistrations_.reset();
    onlineRegistration_.reset();
    endedSubscription_.reset();
}

void ExpressSubscriberMonitor::SubscribeToTracks(const Tracks& tracks) {
    for (const auto& track : tracks) {
        // The public track may be a decorator, so it is unwrapped first; the cast gives null for
        // any other implementation, and the track is then passed over.
        const auto implementation = std::dynamic_pointer_cast<api::kovra::MediaStreamTrack>(
            TransparentDecoratorHelper::Unwrap<tavrin::kovra::MediaStreamTrack>(track));
        const auto stream = implementation && implementation->GetWebrtcMediaStreamTrack()
                                ? implementation->GetWebrtcMediaStreamTrack()->GetIStream()
                                : nullptr;
        if (!stream) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to extract underlying media stream track");
            continue;
        }
        auto subscription = stream->CreateStreamSubscription(boost::none, boost::none, boost::none, boost::none);
        if (!subscription) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to extract underlying media stream track");
            continue;
        }
        streamSubscriptions_.push_back(std::move(subscription));
    }
}

// Runs once, after the constructor has filled both vectors. The online handler is registered last,
// so the byte and end handlers are in place before a reconnection can start a wait.
void ExpressSubscriberMonitor::Initialize() {
    const std::weak_ptr<ExpressSubscriberMonitor> weakThis = shared_from_this();

    // The per-payload work is one atomic add, and during a wait one publication; the handler holds
    // neither the monitor nor anything it allocates per payload.
    auto registrations = std::make_unique<disposable::DisposableList>();
    for (size_t i = 0; i < streamSubscriptions_.size(); ++i) {
        registrations->AddDisposable(streamSubscriptions_[i]->RegisterRtpMessageHandler(
            [total = totalRtpBytesReceived_, waiting = waiting_,
             subject = byteSubjects_[i]](const std::shared_ptr<pipeline::Payload>& payload) {
                // Received RTP carries its bytes in either form; asking for the other one throws.
                const uint64_t size = payload->HasMediaDataAsIBuffer()   ? payload->GetMediaData()->GetSize()
                                      : payload->HasMediaDataAsBuffer2() ? payload->GetBuffer2().GetTotalSize()
                                                                         : 0;
                // fetch_add returns the old value, so size is added again to get the total
                // including this payload: 1000 before and 200 now gives 1200. All tracks add to
                // the same counter.
                const uint64_t newTotal = total->fetch_add(size, std::memory_order_relaxed) + size;
                // The acquire load pairs with the release stores made under the timer mutex.
                // Outside a wait the payload is only counted.
                if (waiting->load(std::memory_order_acquire)) {
                    subject->OnNext(newTotal);
                }
                return true;
            },
            "ExpressSubscriberMonitor"));
    }
    rtpHandlerRegistrations_ = std::move(registrations);

    // The callbacks here and below capture a weak pointer: the monitor owns the subscription, and
    // a strong one could keep the two alive through each other.
    endedSubscription_ = mediaStream_->GetObservableEndedInfo()->Subscribe(
        [weakThis](const tavrin::common::ObservableChange<tavrin::kovra::MediaStreamEndedInfo>& change) {
            if (const auto self = weakThis.lock()) {
                self->OnStreamEnded(change.value.Reason);
            }
        });

    onlineRegistration_ = protocol_->RegisterOnlineEventHandler([weakThis](const api::protocol::IProtocol&) {
        const auto self = weakThis.lock();
        if (!self) {
            return false;
        }
        self->OnProtocolOnline();
        return true;
    });
}

// Begins a new wait at each online event. If one is already running, its timer is replaced and the
// full timeout starts again.
void ExpressSubscriberMonitor::OnProtocolOnline() {
    TAVRIN_LOG(logger_, Info) << *this << ": detected protocol reconnection. Will start monitoring stream tracks now";
    const std::weak_ptr<ExpressSubscriberMonitor> weakThis = shared_from_this();

    std::vector<std::shared_ptr<observable::IObservable<uint64_t, std::exception>>> sources(byteSubjects_.begin(),
                                                                                            byteSubjects_.end());
    // Merging the subjects lets data on any one track end the wait.
    const auto merged = std::make_shared<observable::MergeObservable<uint64_t, std::exception>>(
        sources, observableFactory_->GetUtilities(), disposableFactory_);
    // Subscribed before waiting_ is set, so the first total published during this wait is not
    // missed. No member keeps this subscription; the timer's handler does.
    std::shared_ptr<disposable::IDisposable> dataSubscription =
        merged->Subscribe(observable::Subscriber<uint64_t, std::exception>([weakThis](const uint64_t& total) {
            if (const auto self = weakThis.lock()) {
                self->OnBytesReceived(total);
            }
        }));

    const auto timer = timerFactory_->CreateTimer(kReconnectionDataTimeout, "");
    uint64_t wait = 0;
    std::shared_ptr<environment::ITimer> replaced;
    {
        std::lock_guard<std::mutex> lock(reconnectionTimerMutex_);
        // The number identifies this wait. If it goes from 4 to 5, a late timeout of the old timer
        // arrives with 4 and is ignored. TakeReconnectionTimer is not used for the replacement, as
        // it would clear waiting_ while a wait goes on.
        wait = ++reconnectionWait_;
        replaced = std::move(reconnectionTimer_);
        reconnectionTimer_ = timer;
        waiting_->store(true, std::memory_order_release);
    }
    // The timeout handler holds the data subscription, which therefore ends with the timer.
    timer->RegisterTimeoutHandler([weakThis, wait, dataSubscription](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakThis.lock()) {
            self->OnReconnectionTimeout(wait);
        }
    });
    // Started only once the timer is stored and its handler registered: a timeout before that
    // would be rejected by OnReconnectionTimeout or find no handler, and the wait would never end
    // in an error.
    timer->Start();
    // Stopped with the mutex free, so that stopping cannot block against a timeout handler that
    // needs it.
    if (replaced) {
        replaced->Stop();
    }
}

void ExpressSubscriberMonitor::OnBytesReceived(uint64_t totalBytes) {
    if (totalBytes < kMinimumBytesAfterReconnection) {
        return;
    }
    // Totals from several tracks can arrive together; the first call takes the timer and the
    // others get null and do nothing.
    if (const auto timer = TakeReconnectionTimer()) {
        timer->Stop();
    }
}

// Ends the wait as failed, unless data, a stream end or a newer reconnection got there first.
void ExpressSubscriberMonitor::OnReconnectionTimeout(uint64_t wait) {
    std::shared_ptr<environment::ITimer> timer;
    {
        std::lock_guard<std::mutex> lock(reconnectionTimerMutex_);
        // A timer replaced by a later reconnection may still fire late: it must not end its successor's wait.
        if (wait != reconnectionWait_ || !reconnectionTimer_) {
            return;
        }
        timer = std::move(reconnectionTimer_);
        waiting_->store(false, std::memory_order_release);
    }
    TAVRIN_LOG(logger_, Warn)
        << *this << ": timed out while waiting for data from stream after a protocol reconnection. Will flag error";
    // Published after the mutex is released, so a subscriber may run code that leads back into
    // this monitor without deadlock.
    streamErrorSubject->OnNext(StreamError::NoData);
    // Released last, outside the lock: the timer holds the handler that is running now.
    timer.reset();
}

void ExpressSubscriberMonitor::OnStreamEnded(const tavrin::kovra::StreamEndedReason& reason) {
    TAVRIN_LOG(logger_, Info) << *this << ": stream being monitored has ended with reason ["
                              << api::kovra::StreamEndedReasonHelper::FromStreamEndedReasonToString(reason) << "]";
    // A stream that has ended will deliver no more data, so the pending wait is cancelled rather
    // than reported as NoData.
    if (const auto timer = TakeReconnectionTimer()) {
        timer->Stop();
    }
}

// Ends the current wait and hands its timer to the caller, or null if there is none. The explicit
// move empties the member, and the return value is built before the lock is released, so two
// callers cannot both get the timer. The wait number stays as it is; a timeout that fires
// afterwards is turned away by the empty pointer instead.
std::shared_ptr<environment::ITimer> ExpressSubscriberMonitor::TakeReconnectionTimer() {
    std::lock_guard<std::mutex> lock(reconnectionTimerMutex_);
    waiting_->store(false, std::memory_order_release);
    return std::move(reconnectionTimer_);
}

void ExpressSubscriberMonitor::Print(std::ostream* stream) const {
    *stream << "ExpressSubscriberMonitor[this=" << this
            << ", totalRtpBytesReceived=" << totalRtpBytesReceived_->load(std::memory_order_relaxed) << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
