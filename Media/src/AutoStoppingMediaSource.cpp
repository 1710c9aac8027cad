#include "Media/AutoStoppingMediaSource.h"

#include "AutoStoppingMediaSourceClaim.h"

#include "Media/MediaStatus.h"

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

std::shared_ptr<IMediaSource> AutoStoppingMediaSource::ClaimOf(const std::shared_ptr<IMediaSource>& source) {
    if (const auto shared = std::dynamic_pointer_cast<AutoStoppingMediaSource>(source)) {
        return std::make_shared<AutoStoppingMediaSourceClaim>(shared);
    }
    return source;
}

MediaStatus AutoStoppingMediaSource::StartClaim() {
    std::lock_guard<std::mutex> lock(claimsMutex_);
    // Only the first claim reaches the source; the others get its stored result.
    const MediaStatus status = Start();
    ++startedClaims_;
    return status;
}

MediaStatus AutoStoppingMediaSource::StopClaim() {
    std::lock_guard<std::mutex> lock(claimsMutex_);
    if (startedClaims_ > 1) {
        --startedClaims_;
        return MediaStatus::OK;
    }
    // The last claim: a failing stop leaves it counted, so a later stop can try again.
    const MediaStatus status = Stop();
    startedClaims_ = 0;
    return status;
}

void AutoStoppingMediaSource::RecoverSignal() {
    if (const auto controls = source_->GetControls()) {
        controls->RecoverSignal();
    }
}

}  // namespace media
}  // namespace tavrin
