#include "Media/AutoStoppingMediaSource.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <exception>

namespace tavrin {
namespace media {

AutoStoppingMediaSource::~AutoStoppingMediaSource() {
    try {
        Stop();
    } catch (const std::exception& failure) {
        // A destructor must not throw; the failure is reported instead.
        logging::Logger logger("AutoStoppingMediaSource", boost::none, false);
        TAVRIN_LOG(&logger, Warn) << "Stopping the source failed: " << failure.what();
    }
}

std::shared_ptr<IMediaSourceControl> AutoStoppingMediaSource::GetControls() const {
    return std::const_pointer_cast<AutoStoppingMediaSource>(shared_from_this());
}

MediaStatus AutoStoppingMediaSource::Start() {
    guard_.GuardedStartAndWait([this] {
        if (const auto controls = source_->GetControls()) {
            startResult_ = controls->Start();
        }
    });
    return startResult_;
}

MediaStatus AutoStoppingMediaSource::Stop() {
    guard_.GuardedStopAndWait([this] {
        if (const auto controls = source_->GetControls()) {
            stopResult_ = controls->Stop();
        }
    });
    return stopResult_;
}

void AutoStoppingMediaSource::RecoverSignal() {
    if (const auto controls = source_->GetControls()) {
        controls->RecoverSignal();
    }
}

}  // namespace media
}  // namespace tavrin
