/*
 * Plays a stream from a playlist URI and shows it in a given native layer, or passes the player's
 * layer to a callback. Control payloads enter through Render, and the playback work they cause
 * runs on the main thread through RunOnMainThread. The first play builds item, player and layer; a
 * stop releases item and player, so the next play builds again. One mutex guards these objects,
 * another the changes of the start and stop flags. Player events hold the device weakly, and their
 * status changes end in ReportStatus, which drops repeats.
 */
#include "Apple/AvPlayerRenderDevice.h"

#include "Platform/Player/Player.h"
#include "Platform/Player/PlayerItem.h"
#include "Platform/Player/PlayerLayer.h"
#include "Video/Apple/CaLayerWithSublayer.h"

#include "Media/IRenderDeviceState.h"
#include "Media/RenderDeviceFailureType.h"
#include "Media/Video/NativeRenderLayerReference.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/Threading/ThreadsafeDispatcher.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadInfo.h"

#include <cmath>
#include <sstream>

namespace tavrin {
namespace media {
namespace apple {

using platform::player::Player;
using platform::player::PlayerItem;
using platform::player::PlayerLayer;

namespace {

// Waits on the main queue from other threads end after this long rather than never.
constexpr auto kMainThreadWaitLimit = std::chrono::seconds(2);

}  // namespace

std::shared_ptr<AvPlayerRenderDevice> AvPlayerRenderDevice::CreateAvPlayerRenderDevice(
    const std::function<void(void*)>& readyCallback,
    const boost::optional<std::shared_ptr<video::NativeRenderLayerReference>>& renderLayer,
    const std::string& playlistUri, video::AspectRatioMode aspectRatioMode,
    const std::shared_ptr<IRenderDeviceState>& renderDeviceState, const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<AvPlayerRenderDevice> device(new AvPlayerRenderDevice(readyCallback, renderLayer, playlistUri,
                                                                          aspectRatioMode, renderDeviceState,
                                                                          dispatcher, observableFactory, logger));
    // Reported from here and not from the constructor, because RunOnMainThread calls
    // shared_from_this, which needs an existing shared owner.
    device->OnNewStatus(RenderDevicePlaybackStatus::Ready, "");
    return device;
}

AvPlayerRenderDevice::AvPlayerRenderDevice(
    const std::function<void(void*)>& readyCallback,
    const boost::optional<std::shared_ptr<video::NativeRenderLayerReference>>& renderLayer,
    const std::string& playlistUri, video::AspectRatioMode aspectRatioMode,
    const std::shared_ptr<IRenderDeviceState>& renderDeviceState, const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : readyCallback_(readyCallback),
      renderLayer_(renderLayer),
      playlistUri_(playlistUri),
      aspectRatioMode_(aspectRatioMode),
      renderDeviceState_(renderDeviceState),
      dispatcher_(dispatcher),
      logger_(logger),
      viewportSizeSubject_(observableFactory->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>()),
      contentSizeSubject_(observableFactory->CreateBehaviorSubject<pipeline::video::Dimensions, std::exception>()),
      aspectRatioModeSubject_(observableFactory->CreateBehaviorSubject<video::AspectRatioMode, std::exception>()) {
    // Play shows the video through the layer if there is one and otherwise through the callback,
    // so at least one has to be present.
    TAVRIN_CHECK(static_cast<bool>(readyCallback_) || renderLayer_.has_value(),
                 "No render layer or callback specified");
    // The mode is fixed at construction, so it is published once, here.
    aspectRatioModeSubject_->OnNext(aspectRatioMode_);
}

AvPlayerRenderDevice::~AvPlayerRenderDevice() {
    // No task of the device can be pending (each holds the device), so the player is stopped here.
    try {
        // StopPlayer is called directly, since RunOnMainThread would need a shared owner. An
        // exception leaving a destructor would end the program, so it is caught and logged.
        StopPlayer();
    } catch (const std::exception& exception) {
        TAVRIN_LOG(logger_, Error) << "[" << Printed() << "]: stopping the player failed: " << exception.what();
    }
}

std::shared_ptr<AvPlayerRenderDevice::DimensionsObservable> AvPlayerRenderDevice::GetViewportSizeObservable() const {
    return viewportSizeSubject_;
}

std::shared_ptr<AvPlayerRenderDevice::DimensionsObservable> AvPlayerRenderDevice::GetContentSizeObservable() const {
    return contentSizeSubject_;
}

std::shared_ptr<AvPlayerRenderDevice::AspectRatioModeObservable> AvPlayerRenderDevice::GetAspectRatioModeObservable()
    const {
    return aspectRatioModeSubject_;
}

// Prints just the last path segment. The query and fragment are cut off first, so a slash inside
// them is not taken for a path separator: "live/index.m3u8?from=a/b" prints as index.m3u8.
void AvPlayerRenderDevice::Print(std::ostream* stream) const {
    const auto end = playlistUri_.find_first_of("?#");
    const auto path = playlistUri_.substr(0, end);
    const auto slash = path.find_last_of('/');
    // Both a URI without a slash and one ending in a slash leave this empty, and it prints as
    // null.
    const auto file = slash == std::string::npos ? std::string() : path.substr(slash + 1);
    *stream << "AvPlayerRenderDevice[File=" << (file.empty() ? std::string("null") : file) << "]";
}

std::string AvPlayerRenderDevice::Printed() const {
    std::ostringstream text;
    Print(&text);
    return text.str();
}

// Null before the first play and again after a stop. The returned copy keeps the player alive
// while the caller uses it.
std::shared_ptr<Player> AvPlayerRenderDevice::GetPlayer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return player_;
}

// Unlike the player, the layer is not cleared by a stop, so this returns the last one built.
std::shared_ptr<PlayerLayer> AvPlayerRenderDevice::GetPlayerLayer() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playerLayer_;
}

// Hands the work to the dispatcher and waits for it up to the limit. After a timeout the work is
// still pending and runs later, when the caller has moved on, so it must capture its values by
// copy and not refer to the caller's locals.
void AvPlayerRenderDevice::RunOnMainThread(std::function<void()> work, const char* description) {
    // Held by the task, this keeps the device alive until the work has run. That is why the
    // callers' lambdas can capture a plain this.
    auto self = shared_from_this();
    auto future = dispatcher_->Dispatch<void>(
        [self, work = std::move(work)] {
            // A failure stays in the work: it reaches nobody who waits.
            try {
                work();
            } catch (const std::exception& exception) {
                TAVRIN_LOG(self->logger_, Error) << "[" << self->Printed() << "]: " << exception.what();
            }
        },
        description);
    if (future->WaitFor(kMainThreadWaitLimit) != threading::FutureStatus::Ready) {
        TAVRIN_LOG(logger_, Warn) << "[" << Printed() << "]: the main thread did not run [" << description
                                  << "] in time; it runs later";
    }
}

void AvPlayerRenderDevice::Render(const std::shared_ptr<pipeline::Payload>& payload) {
    // Only control payloads mean something here; the media itself comes from the playlist, so
    // other payloads are ignored.
    if (payload->GetMediaType() != pipeline::MediaType::kControl) {
        return;
    }
    const auto& control = payload->GetPayloadInfo().GetControlInfo();
    switch (control.GetControlPayloadType()) {
        case pipeline::control::ControlPayloadType::kPlay:
            Play();
            break;
        case pipeline::control::ControlPayloadType::kStop:
            Stop();
            break;
        case pipeline::control::ControlPayloadType::kPause:
            Pause();
            break;
        case pipeline::control::ControlPayloadType::kSeekRelative:
            // A relative seek with any other value type is dropped after the assertion, since
            // reading a duration from it would make no sense.
            if (control.GetControlValueType() != pipeline::control::ControlValueType::kDuration) {
                TAVRIN_DEBUG_ASSERT(false, "[" << Printed()
                                               << "] Relative seek control payload requires a duration type, "
                                                  "received ["
                                               << control.GetControlValueType() << "] instead");
                break;
            }
            // The count is taken as microseconds and cut to whole milliseconds: 1,500,000 becomes
            // 1500, and 999 becomes 0.
            SeekFromCurrentPosition(std::chrono::milliseconds(control.GetDurationValue().count() / 1000));
            break;
        default:
            break;
    }
}

void AvPlayerRenderDevice::Play() {
    RunOnMainThread(
        [this] {
            // The exchange lets one play build the player; later plays skip to the resume below. A
            // stop or a failed build clears the flag again.
            if (!startRequested_.exchange(true)) {
                starting_ = true;
                try {
                    auto item = std::make_shared<PlayerItem>(playlistUri_);
                    // The device owns the item and the player, which own these callbacks. A strong
                    // reference in them would form a cycle, and the device would never be
                    // destroyed.
                    const std::weak_ptr<AvPlayerRenderDevice> weakSelf = shared_from_this();
                    // Turns a member function into a callback that does nothing once the device is
                    // gone.
                    const auto handler = [weakSelf](void (AvPlayerRenderDevice::*member)()) {
                        return [weakSelf, member] {
                            if (const auto self = weakSelf.lock()) {
                                ((*self).*member)();
                            }
                        };
                    };
                    PlayerItem::Handlers handlers;
                    handlers.statusChanged = handler(&AvPlayerRenderDevice::OnItemStatusChanged);
                    handlers.ended = [weakSelf] {
                        if (const auto self = weakSelf.lock()) {
                            TAVRIN_LOG(self->logger_, Info) << "[" << self->Printed() << "]: stream has ended";
                            self->OnNewStatus(RenderDevicePlaybackStatus::Ended, "");
                        }
                    };
                    handlers.failedToPlayToEnd = [weakSelf] {
                        if (const auto self = weakSelf.lock()) {
                            // Read once, so that the log line and the reported failure carry the
                            // same text.
                            const auto error = self->ErrorText();
                            TAVRIN_LOG(self->logger_, Warn)
                                << "[" << self->Printed() << "]: stream has failed. Error: [" << error
                                << "], Log: " << self->ErrorLog();
                            self->OnNewStatus(RenderDevicePlaybackStatus::Failed, error);
                        }
                    };
                    // A stall is only logged; the reported status stays as it was.
                    handlers.stalled = [weakSelf] {
                        if (const auto self = weakSelf.lock()) {
                            TAVRIN_LOG(self->logger_, Info) << "[" << self->Printed() << "]: stream has stalled.";
                        }
                    };
                    handlers.newErrorLogEntry = [weakSelf] {
                        if (const auto self = weakSelf.lock()) {
                            TAVRIN_LOG(self->logger_, Warn)
                                << "[" << self->Printed()
                                << "]: stream encountered new error. Current error log: " << self->ErrorLog();
                        }
                    };
                    // Set before a player gets the item, so the first events already find their
                    // handlers.
                    item->SetHandlers(std::move(handlers));
                    auto player = std::make_shared<Player>(item);
                    // At the end the player pauses on the item and keeps it, while the ended
                    // handler reports the status.
                    player->SetActionAtItemEnd(Player::kActionAtItemEndPause);
                    // The token is the only way to remove this observer again, so it is stored
                    // next to the player it belongs to.
                    const size_t token = player->AddPeriodicTimeObserver([weakSelf](double seconds) {
                        if (const auto self = weakSelf.lock()) {
                            self->OnTime(seconds);
                        }
                    });
                    auto layer = std::make_shared<PlayerLayer>(player);
                    // Letterbox fits the whole picture into the layer, leaving bars where the
                    // shapes differ. Any other mode fills the layer and crops what does not fit.
                    layer->SetVideoGravity(aspectRatioMode_ == video::AspectRatioMode::Letterbox
                                               ? "AVLayerVideoGravityResizeAspect"
                                               : "AVLayerVideoGravityResizeAspectFill");
                    std::shared_ptr<video::apple::CaLayerWithSublayer> host;
                    if (renderLayer_) {
                        host = video::apple::CaLayerWithSublayer::Create(*renderLayer_);
                    }
                    {
                        // The objects are published together, so another thread never sees a
                        // player whose item or token is still the old one.
                        std::lock_guard<std::mutex> lock(mutex_);
                        playerItem_ = item;
                        player_ = player;
                        playerLayer_ = layer;
                        timeObserver_ = token;
                        sublayerHost_ = host;
                    }
                    if (host) {
                        host->AttachSublayer(layer);
                    } else {
                        // Called without the mutex, so the callback may ask for the player or the
                        // layer. The cast to Layer comes first because a void pointer must be cast
                        // back to the very type it came from. The device keeps ownership of the
                        // layer.
                        readyCallback_(static_cast<platform::display::Layer*>(layer.get()));
                    }
                    {
                        // The started flag is set only after the objects are published, because
                        // pause, seek and the item status handler use it to tell that a player
                        // exists. Clearing the stopped flag lets the next stop do its work.
                        std::lock_guard<std::mutex> lock(guardMutex_);
                        stopped_ = false;
                        started_ = true;
                        starting_ = false;
                    }
                    guardCondition_.notify_all();
                } catch (const std::exception& exception) {
                    // A failed first play frees the guard, so a later play tries again.
                    TAVRIN_LOG(logger_, Warn)
                        << "[" << Printed() << "]: unable to start playback: " << exception.what();
                    {
                        std::lock_guard<std::mutex> lock(guardMutex_);
                        starting_ = false;
                        startRequested_ = false;
                    }
                    guardCondition_.notify_all();
                    // Already on the main thread, so the status is reported directly and not
                    // dispatched again.
                    ReportStatus(RenderDevicePlaybackStatus::Failed, exception.what());
                    // Leaves before the lines below would report a playing state.
                    return;
                }
            }
            // Reached both by a first play and by one that resumes after a pause.
            if (const auto player = GetPlayer()) {
                player->Play();
            }
            // A play during playback adds no event, because ReportStatus drops a status equal to
            // the last one.
            ReportStatus(RenderDevicePlaybackStatus::PlayingWithTimestamps, "");
        },
        "void tavrin::media::apple::AvPlayerRenderDevice::Play()");
}

void AvPlayerRenderDevice::Pause() {
    RunOnMainThread(
        [this] {
            // Before the first play and after a stop there is nothing to pause, and no status is
            // reported.
            if (!started_) {
                return;
            }
            GetPlayer()->Pause();
            ReportStatus(RenderDevicePlaybackStatus::Paused, "");
        },
        "void tavrin::media::apple::AvPlayerRenderDevice::Pause()");
}

void AvPlayerRenderDevice::SeekFromCurrentPosition(std::chrono::milliseconds offset) {
    RunOnMainThread(
        [this, offset] {
            if (!started_) {
                return;
            }
            const auto player = GetPlayer();
            const double current = player ? player->GetCurrentTime() : 0;
            // The division is done in floating point to keep fractions of a second: at 12.0
            // seconds, an offset of -2500 milliseconds seeks to 9.5.
            player->SeekToTime(current + static_cast<double>(offset.count()) / 1000.0);
        },
        "void tavrin::media::apple::AvPlayerRenderDevice::SeekFromCurrentPosition(std::chrono::milliseconds)");
}

void AvPlayerRenderDevice::Stop() {
    RunOnMainThread([this] { StopPlayer(); }, "void tavrin::media::apple::AvPlayerRenderDevice::Stop()");
}

// Runs on the main thread for a stop and on the destroying thread for the destructor. It releases
// the item and player and returns the flags to their state before a play.
void AvPlayerRenderDevice::StopPlayer() {
    // A second stop returns here without another status; the flag is cleared by the next
    // successful play.
    if (stopped_.exchange(true)) {
        return;
    }
    stopping_ = true;
    std::shared_ptr<PlayerItem> item;
    std::shared_ptr<Player> player;
    size_t token = 0;
    {
        // The objects are moved out under the lock and shut down after it is released, so no
        // player call runs with the mutex held. From here on GetPlayer returns null.
        std::lock_guard<std::mutex> lock(mutex_);
        item = std::move(playerItem_);
        player = std::move(player_);
        // Taken together with the player, since a token is only valid for the player that issued
        // it.
        token = timeObserver_;
        timeObserver_ = 0;
        sublayerHost_.reset();
    }
    if (player) {
        player->Pause();
        // Ends the time callbacks before the local pointer releases the player.
        player->RemoveTimeObserver(token);
    }
    if (item) {
        // Keeps a late event of the old item from reporting Ended or Failed after the stop.
        item->ClearHandlers();
    }
    ReportStatus(RenderDevicePlaybackStatus::Ready, "");
    {
        // Cleared last, once the old player is shut down, so that the next play builds a new item
        // and player.
        std::lock_guard<std::mutex> lock(guardMutex_);
        starting_ = false;
        started_ = false;
        stopping_ = false;
        startRequested_ = false;
    }
    guardCondition_.notify_all();
}

// Entry for callers that may be on any thread, such as the item's handlers. The status and message
// are copied into the task because it may run after this call has returned.
void AvPlayerRenderDevice::OnNewStatus(RenderDevicePlaybackStatus status, const std::string& message) {
    RunOnMainThread([this, status, message] { ReportStatus(status, message); },
                    "void tavrin::media::apple::AvPlayerRenderDevice::OnNewStatus(tavrin::media::"
                    "RenderDevicePlaybackStatus, const string&)");
}

// The last status has no lock of its own. Calls come from main thread work or from the destructor,
// when no task is left, and new callers elsewhere should go through OnNewStatus.
void AvPlayerRenderDevice::ReportStatus(RenderDevicePlaybackStatus status, const std::string& message) {
    // Only the status is compared, not the message: when both the item status and the end handler
    // report Failed, listeners hear of one failure, with the first message.
    if (lastReportedStatus_ && *lastReportedStatus_ == status) {
        return;
    }
    // Remembered even without a listener, so the comparison above works the same either way.
    lastReportedStatus_ = status;
    if (!renderDeviceState_) {
        return;
    }
    renderDeviceState_->OnPlaybackStatusChangedEvent(status);
    // A failure produces two events, the status change first and then the permanent failure with
    // its message.
    if (status == RenderDevicePlaybackStatus::Failed) {
        renderDeviceState_->OnFailureEvent(RenderDeviceFailureType::Permanent, message);
    }
}

// Takes the mutex itself, so it must not be called while that is held. A missing item and an empty
// error both read as none.
std::string AvPlayerRenderDevice::ErrorText() const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto error = playerItem_ ? playerItem_->GetError() : std::string();
    return error.empty() ? std::string("none") : error;
}

// Empty once a stop has released the item. It takes the mutex too.
std::string AvPlayerRenderDevice::ErrorLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return playerItem_ ? playerItem_->GetErrorLog() : std::string();
}

void AvPlayerRenderDevice::OnItemStatusChanged() {
    // Changes that arrive while the player is still being built, or after a stop, are ignored.
    if (!started_) {
        return;
    }
    std::shared_ptr<PlayerItem> item;
    {
        // The copy keeps the item alive if a stop comes in between. The lock ends here because
        // ErrorText takes the same mutex below.
        std::lock_guard<std::mutex> lock(mutex_);
        item = playerItem_;
    }
    if (!item) {
        return;
    }
    switch (item->GetStatus()) {
        case PlayerItem::kStatusReadyToPlay:
            TAVRIN_LOG(logger_, Debug) << "[" << Printed() << "]: ready to play. Access log: " << item->GetAccessLog();
            break;
        case PlayerItem::kStatusUnknown:
            TAVRIN_LOG(logger_, Warn) << "[" << Printed() << "]: playback status unknown: Error: [" << ErrorText()
                                      << "], error log: " << item->GetErrorLog();
            break;
        case PlayerItem::kStatusFailed: {
            const auto error = ErrorText();
            TAVRIN_LOG(logger_, Warn) << "[" << Printed() << "]: playback has failed: Error: [" << error
                                      << "], error log: " << item->GetErrorLog();
            // Goes through the main thread, as this handler does not depend on which thread
            // delivers the event.
            OnNewStatus(RenderDevicePlaybackStatus::Failed, error);
            break;
        }
        default:
            break;
    }
}

void AvPlayerRenderDevice::OnTime(double seconds) {
    if (!renderDeviceState_) {
        return;
    }
    // Rounded to whole milliseconds and then expressed in microseconds: 1.2346 seconds becomes
    // 1235 milliseconds and is reported as 1,235,000.
    const auto milliseconds = static_cast<int64_t>(std::round(seconds * 1000.0));
    renderDeviceState_->OnStreamTimeChangedEvent(std::chrono::microseconds(milliseconds * 1000));
}

}  // namespace apple
}  // namespace media
}  // namespace tavrin
