#pragma once

#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"

#include "Common/Threading/SafeStartStop.h"

#include <memory>

namespace tavrin {
namespace media {

// Makes starting and stopping a source safe from several places and threads: a start while started
// and a stop while stopped (also before the first start) return the stored result without reaching
// the source, and a call that meets the same operation running waits for it and returns its result.
// Destroying the decorator stops the source. Must be owned by a shared pointer.
class AutoStoppingMediaSource final : public IMediaSource,
                                      public IMediaSourceControl,
                                      public std::enable_shared_from_this<AutoStoppingMediaSource> {
public:
    explicit AutoStoppingMediaSource(const std::shared_ptr<IMediaSource>& source) : source_(source) {}
    ~AutoStoppingMediaSource() override;

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override { source_->Attach(renderDevice); }
    void Detach() override { source_->Detach(); }
    // This decorator; throws std::bad_weak_ptr when no shared pointer owns it.
    std::shared_ptr<IMediaSourceControl> GetControls() const override;

    MediaStatus Start() override;
    MediaStatus Stop() override;
    void RecoverSignal() override;
    // The controls of the decorated source.
    std::shared_ptr<IMediaSourceControl> Unwrap() override { return source_->GetControls(); }

private:
    const std::shared_ptr<IMediaSource> source_;
    threading::SafeStartStop guard_;
    MediaStatus startResult_{};
    MediaStatus stopResult_{};
};

}  // namespace media
}  // namespace tavrin
