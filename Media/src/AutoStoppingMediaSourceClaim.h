#pragma once

#include "Media/AutoStoppingMediaSource.h"
#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"

#include "Common/Threading/SafeStartStop.h"

#include <memory>

namespace tavrin {
namespace media {

// One owner's start and stop of a shared auto-stopping source: repeated starts and stops return the
// stored result, the first start adds this claim to the shared source and the stop after it (or the
// destruction) withdraws it. Must be owned by a shared pointer.
class AutoStoppingMediaSourceClaim final : public IMediaSource,
                                           public IMediaSourceControl,
                                           public std::enable_shared_from_this<AutoStoppingMediaSourceClaim> {
public:
    explicit AutoStoppingMediaSourceClaim(const std::shared_ptr<AutoStoppingMediaSource>& shared) : shared_(shared) {}
    ~AutoStoppingMediaSourceClaim() override;

    void Attach(const std::weak_ptr<IRenderDevice>& renderDevice) override { shared_->Attach(renderDevice); }
    void Detach() override { shared_->Detach(); }
    // This claim; throws std::bad_weak_ptr when no shared pointer owns it.
    std::shared_ptr<IMediaSourceControl> GetControls() const override;

    MediaStatus Start() override;
    MediaStatus Stop() override;
    void RecoverSignal() override { shared_->RecoverSignal(); }
    // The controls beneath the shared decorator: walking the chain never reaches the shared start and stop.
    std::shared_ptr<IMediaSourceControl> Unwrap() override { return shared_->Unwrap(); }

private:
    const std::shared_ptr<AutoStoppingMediaSource> shared_;
    threading::SafeStartStop guard_;
    MediaStatus startResult_{};
    MediaStatus stopResult_{};
};

}  // namespace media
}  // namespace tavrin
