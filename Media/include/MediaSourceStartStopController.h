#pragma once

#include "Common/Threading/SafeStartStop.h"
#include "Media/IMediaSourceControl.h"
#include "Media/MediaStatus.h"

#include <memory>

namespace tavrin {
namespace media {

// Starts and stops a T (T::Start, T::Stop) in turn: a start while started, or a stop while stopped
// (also before the first start), returns the last result without reaching the T; concurrent callers
// of the same kind wait for the one that runs.
template <typename T>
class MediaSourceStartStopController final : public IMediaSourceControl,
                                             public std::enable_shared_from_this<MediaSourceStartStopController<T>> {
public:
    explicit MediaSourceStartStopController(std::shared_ptr<T> target) : target_(std::move(target)) {}

    MediaStatus Start() override {
        startStop_.GuardedStartAndWait([this] { startResult_ = target_->Start(); });
        return startResult_;
    }

    MediaStatus Stop() override {
        startStop_.GuardedStopAndWait([this] { stopResult_ = target_->Stop(); });
        return stopResult_;
    }

    void RecoverSignal() override {}

    std::shared_ptr<IMediaSourceControl> Unwrap() override { return this->shared_from_this(); }

private:
    const std::shared_ptr<T> target_;
    threading::SafeStartStop startStop_;
    MediaStatus startResult_ = MediaStatus::OK;
    MediaStatus stopResult_ = MediaStatus::OK;
};

}  // namespace media
}  // namespace tavrin
