/*
 * Wraps a subscribed media stream in the handle given to the application. Track queries and
 * renderer creation go straight to the stream, while the enable and disable calls act on its
 * current audio or video tracks. The constructor subscribes to the stream's end and passes each
 * one to the stream monitor. Stop halts the optional renderer and then the stream, and the
 * destructor does the same before it lets go of the end subscription.
 */
#include "Api/Express/ExpressSubscriber.h"

#include "Api/Express/IStreamMonitor.h"
#include "Api/Express/StreamMonitorMetric.h"
#include "Sdk/Common/ObservableChange.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

ExpressSubscriber::ExpressSubscriber(std::shared_ptr<tavrin::kovra::MediaStream> mediaStream,
                                     const std::shared_ptr<api::express::IStreamMonitor>& monitor,
                                     std::shared_ptr<logging::Logger> logger,
                                     std::shared_ptr<const api::kovra::ISdkContext> sdkContext,
                                     boost::optional<std::shared_ptr<tavrin::kovra::Renderer>> renderer)
    : mediaStream_(std::move(mediaStream)),
      renderer_(std::move(renderer)),
      logger_(std::move(logger)),
      sdkContext_(std::move(sdkContext)) {
    // The checks read the members because the parameters have been moved from, and they come
    // before the first use of the stream. When one throws, the destructor does not run, so Stop
    // never meets a null stream or renderer.
    TAVRIN_CHECK(mediaStream_ != nullptr, "MediaStream cannot be null");
    TAVRIN_CHECK(monitor != nullptr, "IMonitor cannot be null");
    // An absent renderer passes and a present null one fails, because Stop dereferences whatever
    // is present.
    TAVRIN_CHECK(!renderer_ || *renderer_ != nullptr, "Renderer can be none but not null");

    // The handler holds the monitor, never the handle: every end is reported, also after a stop.
    endedSubscription_ = mediaStream_->GetObservableEndedInfo()->Subscribe(
        [monitor](const tavrin::common::ObservableChange<tavrin::kovra::MediaStreamEndedInfo>& change) {
            monitor->Report(api::express::StreamMonitorMetric::StreamEnded,
                            api::express::IStreamMonitor::MetricValue(
                                std::make_pair(change.value.Reason, change.value.Description)));
        });

    TAVRIN_LOG(logger_, Debug) << "Created new ExpressSubscriber with this [" << this << "] has renderer ["
                               << renderer_.is_initialized() << "]";
}

ExpressSubscriber::~ExpressSubscriber() {
    // Stopping comes before the subscription is released, so an end raised by this stop can still
    // reach the monitor.
    Stop("");
    TAVRIN_LOG(logger_, Debug) << "Destroyed ExpressSubscriber with this [" << this << "]";
    endedSubscription_.reset();
}

// The new renderer is returned without being kept: Stop addresses only the renderer given to the
// constructor.
std::shared_ptr<tavrin::kovra::Renderer> ExpressSubscriber::CreateRenderer() {
    return mediaStream_->CreateRenderer();
}

std::shared_ptr<tavrin::kovra::Renderer> ExpressSubscriber::CreateRenderer(
    const tavrin::kovra::RendererOptions& options) {
    return mediaStream_->CreateRenderer(options);
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> ExpressSubscriber::GetAudioTracks() const {
    return mediaStream_->GetAudioTracks();
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> ExpressSubscriber::GetVideoTracks() const {
    return mediaStream_->GetVideoTracks();
}

std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>> ExpressSubscriber::GetTracks() const {
    return mediaStream_->GetTracks();
}

bool ExpressSubscriber::HasEnded() const {
    // Every state other than NotEnded counts as ended, whatever the cause.
    return mediaStream_->HasEnded() != tavrin::kovra::StreamEndedState::NotEnded;
}

void ExpressSubscriber::Stop(const std::string& reason) {
    TAVRIN_LOG(logger_, Debug) << "Stopping ExpressSubscriber with reason [" << reason << "], this [" << this
                               << "], has renderer [" << renderer_.is_initialized() << "]";
    if (renderer_) {
        (*renderer_)->Stop();
    }
    mediaStream_->Stop(reason);
}

// This and the three methods below act on the tracks the stream lists at the moment of the call;
// the choice is not remembered for tracks that appear later.
void ExpressSubscriber::EnableAudio() {
    SetEnabled(mediaStream_->GetAudioTracks(), true);
}

void ExpressSubscriber::DisableAudio() {
    SetEnabled(mediaStream_->GetAudioTracks(), false);
}

void ExpressSubscriber::EnableVideo() {
    SetEnabled(mediaStream_->GetVideoTracks(), true);
}

void ExpressSubscriber::DisableVideo() {
    SetEnabled(mediaStream_->GetVideoTracks(), false);
}

void ExpressSubscriber::SetEnabled(const std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>& tracks,
                                   bool enabled) {
    for (const auto& track : tracks) {
        track->SetEnabled(enabled);
    }
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
