/*
 * Wraps a session's publisher so that the application can control it while the stream monitor
 * learns when it ends. The factory method constructs the handle and then calls Initialize, which
 * subscribes to the end of the local media and of the publisher. The publisher reference stays set
 * until its end is reported, and from then on queries answer as ended and control calls do nothing
 * useful. Stop releases the preview renderer and the local media itself, but leaves clearing the
 * publisher reference to that end report.
 */
#include "Api/Express/ExpressPublisher.h"

#include "Api/Express/IStreamMonitor.h"
#include "Api/Express/StreamMonitorMetric.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"
#include "Sdk/Common/ObservableChange.h"
#include "Sdk/Kovra/MediaStreamTrack.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Two steps are needed because Initialize calls shared_from_this, which works only once a shared
// pointer owns the object. If Initialize throws for a null monitor, the finished handle is
// destroyed, and with stopOnDestruction set that also stops the publisher.
std::shared_ptr<ExpressPublisher> ExpressPublisher::CreateExpressPublisher(
    std::shared_ptr<tavrin::kovra::Publisher> publisher, const std::shared_ptr<api::express::IStreamMonitor>& monitor,
    bool stopOnDestruction, std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
    std::shared_ptr<const api::kovra::ISdkContext> sdkContext,
    boost::optional<std::shared_ptr<tavrin::kovra::MediaStream>> mediaStream,
    boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> previewRenderer) {
    auto handle =
        std::make_shared<ExpressPublisher>(std::move(publisher), stopOnDestruction, std::move(disposableFactory),
                                           std::move(sdkContext), std::move(mediaStream), std::move(previewRenderer));
    handle->Initialize(monitor);
    return handle;
}

ExpressPublisher::ExpressPublisher(std::shared_ptr<tavrin::kovra::Publisher> publisher, bool stopOnDestruction,
                                   std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                                   std::shared_ptr<const api::kovra::ISdkContext> sdkContext,
                                   boost::optional<std::shared_ptr<tavrin::kovra::MediaStream>> mediaStream,
                                   boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> previewRenderer)
    : stopOnDestruction_(stopOnDestruction),
      disposableFactory_(std::move(disposableFactory)),
      sdkContext_(std::move(sdkContext)),
      publisher_(boost::make_optional(publisher)),
      mediaStream_(mediaStream),
      previewRenderer_(previewRenderer) {
    // Tests the argument, which is still intact because the initializer list copied it into
    // publisher_ instead of moving it. A throw here skips the destructor, so the caller's
    // publisher is not stopped.
    TAVRIN_CHECK(publisher != nullptr, "Publisher cannot be null");
    TAVRIN_CHECK(!mediaStream || *mediaStream != nullptr, "MediaStream can be none but not null");
    TAVRIN_CHECK(!previewRenderer || *previewRenderer != nullptr, "Preview renderer can be none but not null");
}

ExpressPublisher::~ExpressPublisher() {
    if (stopOnDestruction_) {
        // Comes before the subscriptions are reset, so an end signalled during this call can still
        // reach the monitor. The weak pointers have expired by now, so that report carries the
        // publisher's own reason, without the local-media adjustment.
        Stop("ended");
    }
    publisherEndedSubscription_.reset();
    mediaStreamEndedSubscription_.reset();
}

// Must run once, after construction and while a shared pointer owns the handle. The media
// subscription is made before the publisher's, so that a media end can already be on record when
// the publisher's end is examined.
void ExpressPublisher::Initialize(const std::shared_ptr<api::express::IStreamMonitor>& monitor) {
    TAVRIN_CHECK(monitor != nullptr, "IStreamMonitor cannot be null");
    const std::weak_ptr<ExpressPublisher> weakThis = shared_from_this();

    if (const auto mediaStream = mediaStream_.Load()) {
        mediaStreamEndedSubscription_ =
            (*mediaStream)
                ->GetObservableEndedInfo()
                ->Subscribe(
                    [weakThis](const tavrin::common::ObservableChange<tavrin::kovra::MediaStreamEndedInfo>& change) {
                        // Storing the info is enough: the publisher's end handler checks whether
                        // it is present, not what it holds.
                        if (const auto self = weakThis.lock()) {
                            self->mediaStreamEndedInfo_.Store(change.value);
                        }
                    });
    }

    // Dereferenced without a check: the constructor has filled publisher_, and the handler that
    // empties it is not subscribed until the next statement.
    const auto publisher = *publisher_.Load();
    // The monitor is held strongly and the handle weakly. An end is therefore still reported if
    // the handle has gone, while the subscription does not keep the handle alive.
    publisherEndedSubscription_ = publisher->GetObservableEndedInfo()->Subscribe(
        [weakThis, monitor](const tavrin::common::ObservableChange<tavrin::kovra::PublisherEndedInfo>& change) {
            const auto self = weakThis.lock();
            auto reason = change.value.reason;
            // Local media that ended first makes the publication's end a normal one.
            if (self && self->mediaStreamEndedInfo_.Load()) {
                reason = tavrin::kovra::StreamEndedReason::Ended;
            }
            // The reason may have been replaced by Ended, but the description is passed on as the
            // publisher gave it.
            monitor->Report(
                api::express::StreamMonitorMetric::StreamEnded,
                api::express::IStreamMonitor::MetricValue(std::make_pair(reason, change.value.reasonDescription)));
            if (self) {
                // Cleared after the report, so code that the monitor runs can still read the
                // stream id through this handle.
                self->publisher_.Store(boost::none);
            }
        });
}

std::shared_ptr<tavrin::kovra::MediaStream> ExpressPublisher::GetMediaStream() const {
    const auto mediaStream = mediaStream_.Load();
    return mediaStream ? *mediaStream : nullptr;
}

std::string ExpressPublisher::GetStreamId() const {
    // Load gives a local copy of the shared pointer, so the publisher stays valid here even if its
    // end handler clears publisher_ meanwhile. The other methods rely on the same pattern.
    const auto publisher = publisher_.Load();
    return publisher ? (*publisher)->GetStreamId() : std::string();
}

bool ExpressPublisher::HasEnded() const {
    const auto publisher = publisher_.Load();
    return publisher ? (*publisher)->HasEnded() : true;
}

void ExpressPublisher::Stop(const std::string& reason) {
    // Exchange takes the renderer out in one step, so of two concurrent calls just one gets it and
    // stops it.
    if (const auto renderer = previewRenderer_.Exchange(boost::none)) {
        (*renderer)->Stop();
    }
    // Loaded, not taken out: the reference must remain so that the id and the ended state can be
    // queried until the end report arrives.
    if (const auto publisher = publisher_.Load()) {
        (*publisher)->Stop(reason);
    }
    // From here on the audio and video switches find no stream and change nothing.
    mediaStream_.Store(boost::none);
}

void ExpressPublisher::EnableAudio() {
    SetEnabled(false, true, "Publisher has no media stream, cannot enable audio");
}

void ExpressPublisher::DisableAudio() {
    SetEnabled(false, false, "Publisher has no media stream, cannot disable audio");
}

void ExpressPublisher::EnableVideo() {
    SetEnabled(true, true, "Publisher has no media stream, cannot enable video");
}

void ExpressPublisher::DisableVideo() {
    SetEnabled(true, false, "Publisher has no media stream, cannot disable video");
}

// Switches each track of the chosen kind; with no such tracks the loop does nothing. The local
// copy keeps the stream alive if Stop drops it from another thread during the loop.
void ExpressPublisher::SetEnabled(bool video, bool enabled, const char* missingStreamMessage) const {
    const auto mediaStream = mediaStream_.Load();
    if (!mediaStream) {
        TAVRIN_DEBUG_ASSERT(false, missingStreamMessage);
        return;
    }
    for (const auto& track : video ? (*mediaStream)->GetVideoTracks() : (*mediaStream)->GetAudioTracks()) {
        track->SetEnabled(enabled);
    }
}

void ExpressPublisher::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    const auto publisher = publisher_.Load();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(
            false,
            "Attempting to set data quality callback on an already ended publisher. Callback will never get invoked");
        return;
    }
    // An empty callback is passed on as empty to remove the current one. Wrapped in the lambda
    // below it would look set, and the publisher would end up invoking an empty function.
    if (!callback) {
        (*publisher)->SetDataQualityChangedCallback(tavrin::kovra::Publisher::DataQualityChangedCallback());
        return;
    }
    const std::weak_ptr<ExpressPublisher> weakThis = shared_from_this();
    (*publisher)
        ->SetDataQualityChangedCallback(
            [weakThis, callback](const std::shared_ptr<tavrin::kovra::Publisher>& /*publisher*/,
                                 const tavrin::kovra::DataQualityStatus& status,
                                 const tavrin::kovra::DataQualityReason& reason) {
                // The handle holds the publisher and the publisher holds this callback, so a
                // strong capture would form a cycle. The caller's callback receives this handle in
                // place of the inner publisher.
                if (const auto self = weakThis.lock()) {
                    callback(self, status, reason);
                }
            });
}

std::unique_ptr<tavrin::common::Disposable> ExpressPublisher::LimitBandwidth(uint64_t bitsPerSecond) {
    const auto publisher = publisher_.Load();
    if (!publisher) {
        TAVRIN_DEBUG_ASSERT(false, "Invoking LimitBandwidth on an already ended publisher");
        // An ended publisher still yields a non-null object whose disposal does nothing, so the
        // caller can dispose of the result in the same way in both cases.
        return std::make_unique<api::common::CommonToSdkDisposableAdapter>(
            std::make_unique<disposable::NullDisposable>());
    }
    return (*publisher)->LimitBandwidth(bitsPerSecond);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
