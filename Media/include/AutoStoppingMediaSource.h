#pragma once

#include "Media/IMediaSource.h"
#include "Media/IMediaSourceControl.h"

#include "Common/Threading/SafeStartStop.h"

#include <cstddef>
#include <memory>
#include <mutex>

namespace tavrin {
namespace media {

// Makes starting and stopping a source safe from several places and threads: a start while started
// and a stop while stopped (also before the first start) return the stored result without reaching
// the source, and a call that meets the same operation running waits for it and returns its result.
// Destroying the decorator stops the source. Must be owned by a shared pointer.
// Owners that share one decorator each take a claim of their own (ClaimOf), so that one owner's stop
// leaves the source running for the others.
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

    // One owner's handle on a shared decorator: it starts, stops and stops on destruction as the
    // decorator does for a single owner, but the decorator's source stops only when the last started
    // claim stops or goes. Any other source is returned unchanged.
    static std::shared_ptr<IMediaSource> ClaimOf(const std::shared_ptr<IMediaSource>& source);

private:
    friend class AutoStoppingMediaSourceClaim;

    // Start and stop on behalf of one claim; the first start and the last stop reach the source.
    MediaStatus StartClaim();
    MediaStatus StopClaim();

    const std::shared_ptr<IMediaSource> source_;
    threading::SafeStartStop guard_;
    MediaStatus startResult_{};
    MediaStatus stopResult_{};
    // Held across the first start and the last stop, so that the count and the source's state
    // change together.
    std::mutex claimsMutex_;
    size_t startedClaims_ = 0;
};

}  // namespace media
}  // namespace tavrin
